#pragma once

#include <functional>

#include "console/error_location.h"
#include "console/fatal_end.h"

namespace renfold::console {

using TrapHandler = std::function<void()>;

// The error trap.
struct ErrorTrapState {
  TrapHandler trapHandler;
  bool handlingError = false;
  int lastError = 0;
  ErrorLocation errorLocation;
};

// Thrown by a trapped failure to leave the failing operation and every procedure above it; the
// dialogue's pass loop catches it and hands it to ErrorTrap::DispatchTrappedFailure.
struct TrappedFailure {};

// The numbered errors: the trap that hands a failure to the program's handler, and the fatal
// report for every failure that the trap does not take. Owns ErrorTrapState. The lowest of the
// console's parts: the report goes to the end of the program that the frame installs.
class ErrorTrap {
 public:
  ErrorTrap() = default;
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  // Where the fatal report ends the program (nullptr: nowhere yet).
  void SetFatalEnd(FatalEnd* end) { end_ = end; }

  void SetErrorTrap(TrapHandler handler);
  // Does not return: throws TrappedFailure when the trap takes the failure, else reports it and
  // ends the program. The site is the raising place's location.
  [[noreturn]] void RaiseError(int number, ErrorLocation site);
  // A failure that no trap may take, recorded like a raised error and reported at once.
  [[noreturn]] void ReportFault(int number, ErrorLocation site);
  // The armed handler has run for a trapped failure and control is back in the dialogue: the
  // failure counts as handled.
  void FailureHandled();

  const ErrorTrapState& State() const { return state_; }

 private:
  [[noreturn]] void ReportFatalError();

  FatalEnd* end_ = nullptr;
  ErrorTrapState state_;
};

}  // namespace renfold::console
