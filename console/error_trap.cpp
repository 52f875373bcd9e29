// Numbered errors: the trap that hands a failure to the program's handler, and the fatal report
// for every failure that the trap does not take.
#include <string>
#include <utility>

#include "console/console.h"
#include "console/error_texts.h"
#include "console/fatal_report.h"
#include "console/host/code_location.h"

namespace renfold::console {

void Console::SetErrorTrap(TrapHandler handler) {
  trap_.trapHandler = std::move(handler);
}

void Console::SetErrorLocation(const void* returnAddress) {
  const std::uintptr_t offset = host::ModuleOffset(returnAddress);
  trap_.errorLocation.base = static_cast<std::uint16_t>(offset >> 16);
  trap_.errorLocation.offset = static_cast<std::uint16_t>(offset & 0xFFFF);
}

[[gnu::noinline]] void Console::RaiseError(int number) {
  RaiseErrorAt(number, __builtin_return_address(0));
}

void Console::RaiseErrorAt(int number, const void* location) {
  SetErrorLocation(location);
  trap_.lastError = number;
  trap_.bookkeepingFailure.clear();
  if (trap_.trapHandler && !trap_.handlingError) {
    trap_.handlingError = true;
    throw TrappedFailure{};
  }
  ReportFatalError();
}

[[gnu::noinline]] void Console::RaiseBookkeepingFailure(std::string_view text) {
  SetErrorLocation(__builtin_return_address(0));
  trap_.lastError = 0;
  trap_.bookkeepingFailure = text;
  ReportFatalError();
}

void Console::ReportFault(int number) {
  SetErrorLocation(__builtin_return_address(0));
  trap_.lastError = number;
  trap_.bookkeepingFailure.clear();
  ReportFatalError();
}

void Console::DispatchTrappedFailure() {
  const TrapHandler handler = trap_.trapHandler;
  handler();
  // Control is back in the dialogue: the failure is handled. The trap covers the rename step
  // only, so it is disarmed until the next rename arms it again; a later end of redirected input
  // would otherwise be taken for a failed rename, over and over.
  trap_.handlingError = false;
  trap_.trapHandler = nullptr;
}

void Console::ReportFatalError() {
  const std::string_view text = trap_.bookkeepingFailure.empty()
                                    ? ErrorText(trap_.lastError)
                                    : std::string_view(trap_.bookkeepingFailure);
  WritePlain(FormatFatalReport(text, trap_.errorLocation));
  EndProgram(EndReason::FatalError);
}

}  // namespace renfold::console
