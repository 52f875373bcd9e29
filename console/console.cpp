// The console's front: builds the parts, starts the dialogue on itself, and the two system
// services that the dialogue calls directly.
#include "console/console.h"

#include <cstddef>
#include <utility>

#include "console/error_sites.h"
#include "console/hardware_error.h"
#include "console/host/ascii.h"
#include "console/prompt_reader.h"

namespace renfold::console {

Console::Console(host::Video& video, host::Keyboard& keyboard, host::Dos& dos)
    : dos_(dos),
      output_(video, dos, trap_),
      frame_(video, keyboard, dos, output_, trap_),
      prompt_(video, keyboard, dos, output_, frame_, trap_) {}

Console::~Console() = default;

void Console::StartProgram(DialogueEntry runDialogue) {
  frame_.StartProgram([this, runDialogue] { runDialogue(*this); });
}

void Console::PollKeyboard() {
  frame_.PollKeyboard();
}

void Console::EndProgram(EndReason reason) {
  frame_.EndProgram(reason);
}

void Console::PostFault(int number) noexcept {
  frame_.PostFault(number);
}

void Console::SetColour(int foreground, int background) {
  output_.SetColour(foreground, background);
}

void Console::PrintText(std::string_view text) {
  output_.PrintText(text);
}

void Console::PrintLine(std::string_view text) {
  output_.PrintLine(text);
}

std::string Console::PromptLine(std::string_view prompt, ErrorLocation site) {
  const PromptedRead::PromptSite reading(prompt_, site);
  return PromptReader(prompt_).PromptLine(prompt);
}

void Console::SetErrorTrap(TrapHandler handler) {
  trap_.SetErrorTrap(std::move(handler));
}

void Console::RaiseError(int number, ErrorLocation site) {
  trap_.RaiseError(number, site);
}

void Console::ReportFault(int number, ErrorLocation site) {
  trap_.ReportFault(number, site);
}

void Console::DispatchTrappedFailure() {
  trap_.DispatchTrappedFailure();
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
    trap_.RaiseError(HardwareErrorNumber(result.hardware), site::kRenameDevice);
  }
  return result.dosError;
}

}  // namespace renfold::console
