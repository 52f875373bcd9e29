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
  if (trap_.trapHandler && !trap_.handlingError) {
    trap_.handlingError = true;
    throw TrappedFailure{};
  }
  ReportFatalError();
}

void Console::ReportFault(int number) {
  SetErrorLocation(__builtin_return_address(0));
  trap_.lastError = number;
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
  WritePlain(FormatFatalReport(ErrorText(trap_.lastError), trap_.errorLocation));
  EndProgram(EndReason::FatalError);
}

}  // namespace renfold::console
