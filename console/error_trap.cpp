// Numbered errors: the trap that hands a failure to the program's handler, and the fatal report
// for every failure that the trap does not take.
#include "console/error_trap.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "console/error_texts.h"
#include "console/fatal_report.h"
#include "console/host/code_location.h"

namespace renfold::console {

void ErrorTrap::SetErrorTrap(TrapHandler handler) {
  state_.trapHandler = std::move(handler);
}

void ErrorTrap::SetErrorLocation(const void* location) {
  const std::uintptr_t offset = host::ModuleOffset(location);
  state_.errorLocation.base = static_cast<std::uint16_t>(offset >> 16);
  state_.errorLocation.offset = static_cast<std::uint16_t>(offset & 0xFFFF);
}

[[gnu::noinline]] void ErrorTrap::RaiseError(int number) {
  RaiseErrorAt(number, __builtin_return_address(0));
}

void ErrorTrap::RaiseErrorAt(int number, const void* location) {
  SetErrorLocation(location);
  state_.lastError = number;
  if (state_.trapHandler && !state_.handlingError) {
    state_.handlingError = true;
    throw TrappedFailure{};
  }
  ReportFatalError();
}

[[gnu::noinline]] void ErrorTrap::ReportFault(int number) {
  ReportFaultAt(number, __builtin_return_address(0));
}

void ErrorTrap::ReportFaultAt(int number, const void* location) {
  SetErrorLocation(location);
  state_.lastError = number;
  ReportFatalError();
}

void ErrorTrap::DispatchTrappedFailure() {
  const TrapHandler handler = state_.trapHandler;
  handler();
  // Control is back in the dialogue: the failure is handled. The trap covers the rename step
  // only, so it is disarmed until the next rename arms it again; a later end of redirected input
  // would otherwise be taken for a failed rename, over and over.
  state_.handlingError = false;
  state_.trapHandler = nullptr;
}

void ErrorTrap::ReportFatalError() {
  const std::string report = FormatFatalReport(ErrorText(state_.lastError), state_.errorLocation);
  if (end_ != nullptr) end_->EndWithFatalReport(report);
  // A trap that no frame has taken up has no end to go to.
  std::abort();
}

}  // namespace renfold::console
