// The frame around the dialogue: the start, the break poll with pause and printer switch, the
// keyboard watch, and the one way the program ends.
#include "console/program_frame.h"

#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#include "console/console_output.h"
#include "console/error_texts.h"
#include "console/error_trap.h"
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

ProgramFrame::ProgramFrame(host::Video& video, host::Keyboard& keyboard, host::Dos& dos,
                           ConsoleOutput& output, ErrorTrap& trap)
    : video_(video), keyboard_(keyboard), dos_(dos), output_(output), trap_(trap) {
  trap_.SetFatalEnd(this);
  output_.SetPrinterWait(this);
}

ProgramFrame::~ProgramFrame() {
  output_.SetPrinterWait(nullptr);
  trap_.SetFatalEnd(nullptr);
}

void ProgramFrame::StartProgram(const std::function<void()>& runDialogue) {
  const host::DosVersion version = dos_.Version();
  if (VersionBelow(version, 2, 0)) dos_.Terminate(std::nullopt);
  if (VersionBelow(version, 2, 10)) StartupFailure("Requires DOS 2.10 or later");
  // The host has taken over the processor faults and the critical-error reports already.
  frame_.networkPresent = !VersionBelow(version, 3, 0) && dos_.NetworkInstalled();
  output_.InitConsole();
  frame_.stdinRedirected = !dos_.IsConsole(host::kStdin);
  // Break checking is the break poll's alone; the terminal mode that the host saved is given
  // back at every end. The dialogue reports its own failures: nothing it throws comes back here.
  runDialogue();
  // The dialogue ends the program itself; should it ever come back, the program still ends
  // through the one common end.
  EndProgram(EndReason::Plain);
}

void ProgramFrame::StartupFailure(std::string_view message) {
  std::string text = "\r\n";
  text += message;
  text += "\r\n";
  output_.WritePlain(text);
  EndProgram(EndReason::StartupFailure);
}

void ProgramFrame::PollKeyboard(ErrorLocation site) {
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
    if (const int fault = pendingFault_.exchange(0); fault != 0) trap_.ReportFault(fault, site);
    if (frame_.echoRequest.exchange(false)) {
      output_.TogglePrinterEcho();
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

void ProgramFrame::WaitWhilePaused() {
  // Takes in what has arrived (the watch sees it); blocks only when that posted nothing.
  keyboard_.KeyWaiting();
  if (frame_.eventPending.load()) return;
  output_.FlushOutput();
  keyboard_.WaitForInput();
}

void ProgramFrame::WhilePrinterWaits() {
  PollKeyboard(site::kPrinterCopy);
  output_.FlushOutput();  // what was written so far, and a redraw asked for meanwhile
}

void ProgramFrame::PostFault(int number) noexcept {
  pendingFault_.store(number);
  frame_.eventPending.store(true);
}

host::WatchVerdict ProgramFrame::KeyboardWatch(const host::KeyEvent& event) noexcept {
  const WatchDecision decision = DecideKeyEvent(event, frame_.paused.load(), frame_.networkPresent);
  if (decision.echoRequest) frame_.echoRequest.store(true);
  if (decision.pauseRequest) frame_.pauseRequest.store(true);
  if (decision.breakRequest) frame_.breakRequest.store(true);
  if (decision.eventPending) frame_.eventPending.store(true);
  return decision.verdict;
}

void ProgramFrame::EndWithFatalReport(std::string_view report) {
  output_.WritePlain(report);
  EndProgram(EndReason::FatalError);
}

void ProgramFrame::OnBreak() {
  keyboard_.Discard();
  output_.WritePlain("*Break*");
  EndProgram(EndReason::Break);
}

void ProgramFrame::HoldForKey() {
  // A break or a fault that came while a prompt waited finds the cursor shown; the wait is no
  // prompt.
  video_.HideCursor();
  output_.WritePlain("\r\n");
  output_.WritePlain("Hit any key to return to system");
  CountedDelay();
  keyboard_.Discard();
  // One key, not echoed, with no break check: Shift, Ctrl or Alt alone put nothing into the
  // type-ahead and so do not end the wait.
  while (!keyboard_.KeyWaiting()) {
    output_.FlushOutput();
    keyboard_.WaitForInput();
  }
  keyboard_.ReadKey();
  output_.WritePlain("\r\n");
}

void ProgramFrame::EndProgram(EndReason reason) {
  if (reason != EndReason::StartupFailure) {
    const bool onConsole = !frame_.stdinRedirected && !output_.State().stdoutRedirected;
    if ((reason == EndReason::Break || reason == EndReason::FatalError) && onConsole) {
      HoldForKey();
    }
    dos_.FlushOutput();
    output_.RestoreConsole();
    keyboard_.SetWatch(nullptr);
    frame_.watchInstalled = false;
    dos_.ClosePrinter();
  }
  dos_.Terminate(0);
  std::abort();  // the system's terminate does not come back
}

}  // namespace renfold::console
