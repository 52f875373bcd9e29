// Numbered errors: the trap that hands a failure to the program's handler, and the fatal report
// for every failure that the trap does not take.
#include "console/error_trap.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "console/error_texts.h"
#include "console/fatal_report.h"

namespace renfold::console {

void ErrorTrap::SetErrorTrap(TrapHandler handler) {
  state_.trapHandler = std::move(handler);
}

void ErrorTrap::RaiseError(int number, ErrorLocation site) {
  state_.errorLocation = site;
  state_.lastError = number;
  if (state_.trapHandler && !state_.handlingError) {
    state_.handlingError = true;
    throw TrappedFailure{};
  }
  ReportFatalError();
}

void ErrorTrap::ReportFault(int number, ErrorLocation site) {
  state_.errorLocation = site;
  state_.lastError = number;
  ReportFatalError();
}

void ErrorTrap::FailureHandled() {
  // The trap covers the rename step only, so it is disarmed until the next rename arms it again;
  // a later end of redirected input would otherwise be taken for a failed rename, over and over.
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
