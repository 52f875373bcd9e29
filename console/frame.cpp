// The frame around the dialogue: the start, the break poll with pause and printer switch, the
// keyboard watch, and the one way the program ends.
#include <cstdlib>
#include <new>
#include <string>

#include "console/console.h"
#include "console/error_texts.h"
#include "console/hardware_error.h"
#include "console/host/ascii.h"
#include "console/keyboard_watch.h"

namespace renfold::console {
namespace {

// The pause before the end key wait: a counted loop, not a timed wait.
void CountedDelay() {
  for (int outer = 0; outer < 200; ++outer) {
    for (int inner = 0; inner < 1000; ++inner) {
      asm volatile("" ::: "memory");  // keeps the empty loop from being optimised away
    }
  }
}

bool VersionBelow(host::DosVersion version, int major, int minor) {
  return version.major < major || (version.major == major && version.minor < minor);
}

}  // namespace

void Console::StartProgram(DialogueEntry runDialogue) {
  const host::DosVersion version = dos_.Version();
  if (VersionBelow(version, 2, 0)) dos_.Terminate(std::nullopt);
  if (VersionBelow(version, 2, 10)) StartupFailure("Requires DOS 2.10 or later");
  // The host has taken over the processor faults and the critical-error reports already.
  frame_.networkPresent = !VersionBelow(version, 3, 0) && dos_.NetworkInstalled();
  InitConsole();
  frame_.stdinRedirected = !dos_.IsConsole(host::kStdin);
  // Break checking is the break poll's alone; the terminal mode that the host saved is given
  // back at every end.
  try {
    runDialogue(*this);
  } catch (const std::bad_alloc&) {
    // No storage left for text anywhere in the dialogue: reported like any untrapped failure.
    ReportFault(error::kOutOfStringSpace);
  }
  // The dialogue ends the program itself; should it ever come back, the program still ends
  // through the one common end.
  EndProgram(EndReason::Plain);
}

void Console::StartupFailure(std::string_view message) {
  std::string text = "\r\n";
  text += message;
  text += "\r\n";
  WritePlain(text);
  EndProgram(EndReason::StartupFailure);
}

[[gnu::noinline]] void Console::PollKeyboard() {
  if (!frame_.watchInstalled) {
    keyboard_.SetWatch(this);
    frame_.watchInstalled = true;
  }
  for (;;) {
    if (!frame_.eventPending.exchange(false)) {
      if (!frame_.paused.load()) break;
      WaitWhilePaused();
      continue;
    }
    if (const int fault = pendingFault_.exchange(0); fault != 0) {
      // Reported at the program's step that polled: the prompt that waits, else the caller, so
      // that the location is in the program's own code in both programs.
      SetErrorLocation(promptSite_ != nullptr ? promptSite_ : __builtin_return_address(0));
      trap_.lastError = fault;
      ReportFatalError();
    }
    if (frame_.echoRequest.exchange(false)) {
      TogglePrinterEcho();
    } else if (frame_.pauseRequest.exchange(false)) {
      frame_.paused.store(!frame_.paused.load());
    } else if (frame_.breakRequest.exchange(false)) {
      frame_.breakPending = true;
      frame_.paused.store(false);
      frame_.eventPending.store(true);
      break;
    } else {
      continue;  // nothing was set: eventPending stays clear
    }
    frame_.eventPending.store(true);
  }
  if (frame_.breakPending) {
    frame_.breakPending = false;
    OnBreak();
  }
}

void Console::WaitWhilePaused() {
  // Takes in what has arrived (the watch sees it); blocks only when that posted nothing.
  keyboard_.KeyWaiting();
  if (frame_.eventPending.load()) return;
  FlushOutput();
  keyboard_.WaitForInput();
}

void Console::TogglePrinterEcho() {
  state_.printerEcho = !state_.printerEcho;
  if (!state_.printerEcho) dos_.ClosePrinter();
}

void Console::PostFault(int number) noexcept {
  pendingFault_.store(number);
  frame_.eventPending.store(true);
}

host::WatchVerdict Console::KeyboardWatch(const host::KeyEvent& event) noexcept {
  const WatchDecision decision = DecideKeyEvent(event, frame_.paused.load(), frame_.networkPresent);
  if (decision.echoRequest) frame_.echoRequest.store(true);
  if (decision.pauseRequest) frame_.pauseRequest.store(true);
  if (decision.breakRequest) frame_.breakRequest.store(true);
  if (decision.eventPending) frame_.eventPending.store(true);
  return decision.verdict;
}

void Console::OnBreak() {
  keyboard_.Discard();
  WritePlain("*Break*");
  EndProgram(EndReason::Break);
}

void Console::FlushOutput() {
  dos_.FlushOutput();
  video_.Flush();
}

void Console::WritePlain(std::string_view text) {
  dos_.FlushOutput();  // what went to standard output before stays before the screen's bytes
  if (state_.stdoutRedirected) {
    video_.Flush();
  } else {
    video_.BeginPlainOutput();
  }
  for (char c : text) dos_.PlainOutput(c);
}

void Console::HoldForKey() {
  // A break or a fault that came while a prompt waited finds the cursor shown; the wait is no
  // prompt.
  video_.HideCursor();
  WritePlain("\r\n");
  WritePlain("Hit any key to return to system");
  CountedDelay();
  keyboard_.Discard();
  // One key, not echoed, with no break check: Shift, Ctrl or Alt alone put nothing into the
  // type-ahead and so do not end the wait.
  while (!keyboard_.KeyWaiting()) {
    FlushOutput();
    keyboard_.WaitForInput();
  }
  keyboard_.ReadKey();
  WritePlain("\r\n");
}

void Console::EndProgram(EndReason reason) {
  if (reason != EndReason::StartupFailure) {
    const bool onConsole = !frame_.stdinRedirected && !state_.stdoutRedirected;
    if ((reason == EndReason::Break || reason == EndReason::FatalError) && onConsole) {
      HoldForKey();
    }
    dos_.FlushOutput();
    if (consoleUsed_) video_.Restore();
    keyboard_.SetWatch(nullptr);
    frame_.watchInstalled = false;
    dos_.ClosePrinter();
  }
  dos_.Terminate(0);
  std::abort();  // the system's terminate does not come back
}

std::string Console::CommandLineText() {
  const std::string tail = dos_.CommandTail();
  std::string text;
  std::size_t i = 0;
  while (i < tail.size() && tail[i] == ' ') ++i;
  for (; i < tail.size() && tail[i] != '\r' && tail[i] != '\0'; ++i) {
    text += host::AsciiUpper(tail[i]);
  }
  return text;
}

int Console::RenameEntry(std::string_view oldName, std::string_view newName) {
  const host::RenameResult result = dos_.Rename(oldName, newName);
  if (result.hardware != host::HardwareFailure::kNone) {
    RaiseError(HardwareErrorNumber(result.hardware));
  }
  return result.dosError;
}

}  // namespace renfold::console
