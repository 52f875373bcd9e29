// The console's front: builds the parts, starts the dialogue on itself, the two system services
// that the dialogue calls directly, and the guarded calls, from which no exception leaves.
#include "console/console.h"

#include <cstddef>
#include <new>
#include <utility>

#include "console/error_sites.h"
#include "console/hardware_error.h"
#include "console/host/ascii.h"
#include "console/prompt_reader.h"

namespace renfold::console {
namespace {

// Runs a console operation and tells what it came to: a trapped failure and storage exhausted
// end the operation here, inside the library, and go back to the caller as its outcome.
template <typename Operation>
Outcome Guard(Operation&& operation) {
  try {
    operation();
    return Outcome::Done;
  } catch (const TrappedFailure&) {
    return Outcome::Trapped;
  } catch (const std::bad_alloc&) {
    return Outcome::OutOfStorage;
  }
}

}  // namespace

Console::Console(host::Video& video, host::Keyboard& keyboard, host::Dos& dos)
    : dos_(dos),
      output_(video, dos, trap_),
      frame_(video, keyboard, dos, output_, trap_),
      prompt_(video, keyboard, dos, output_, frame_, trap_) {}

Console::~Console() = default;

void Console::StartProgram(DialogueEntry runDialogue) {
  frame_.StartProgram([this, runDialogue] { runDialogue(*this); });
}

void Console::EndProgram(EndReason reason) {
  frame_.EndProgram(reason);
}

void Console::PostFault(int number) noexcept {
  frame_.PostFault(number);
}

void Console::ReportFault(int number, ErrorLocation site) {
  trap_.ReportFault(number, site);
}

Outcome Console::GuardedPollKeyboard() {
  return Guard([this] { frame_.PollKeyboard(); });
}

Outcome Console::GuardedSetColour(int foreground, int background) {
  return Guard([&] { output_.SetColour(foreground, background); });
}

Outcome Console::GuardedPrintText(std::string_view text) {
  return Guard([&] { output_.PrintText(text); });
}

Outcome Console::GuardedPrintLine(std::string_view text) {
  return Guard([&] { output_.PrintLine(text); });
}

Outcome Console::GuardedPromptLine(std::string_view prompt, ErrorLocation site,
                                   std::string& reply) {
  return Guard([&] {
    const PromptedRead::PromptSite reading(prompt_, site);
    reply = PromptReader(prompt_).PromptLine(prompt);
  });
}

Outcome Console::GuardedSetErrorTrap(TrapHandler handler) {
  return Guard([&] { trap_.SetErrorTrap(std::move(handler)); });
}

Outcome Console::GuardedRaiseError(int number, ErrorLocation site) {
  return Guard([&] { trap_.RaiseError(number, site); });
}

void Console::TrappedFailureHandled() {
  trap_.FailureHandled();
}

Outcome Console::GuardedCommandLineText(std::string& text) {
  return Guard([&] {
    const std::string tail = dos_.CommandTail();
    std::size_t i = 0;
    while (i < tail.size() && tail[i] == ' ') ++i;
    for (; i < tail.size() && tail[i] != '\r' && tail[i] != '\0'; ++i) {
      text += host::AsciiUpper(tail[i]);
    }
  });
}

Outcome Console::GuardedRenameEntry(std::string_view oldName, std::string_view newName, int& code) {
  return Guard([&] {
    const host::RenameResult result = dos_.Rename(oldName, newName);
    if (result.hardware != host::HardwareFailure::kNone) {
      trap_.RaiseError(HardwareErrorNumber(result.hardware), site::kRenameDevice);
    }
    code = result.dosError;
  });
}

}  // namespace renfold::console
