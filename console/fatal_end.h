#pragma once

#include <string_view>

namespace renfold::console {

// The end of the program after a failure that the trap does not take. The frame, which owns the
// end, installs it in the trap; the trap lies below the frame and reaches it only through this.
class FatalEnd {
 public:
  // Writes the fatal report to standard output, plain, and ends the program.
  [[noreturn]] virtual void EndWithFatalReport(std::string_view report) = 0;

 protected:
  FatalEnd() = default;
  ~FatalEnd() = default;
  FatalEnd(const FatalEnd&) = default;
  FatalEnd& operator=(const FatalEnd&) = default;
};

}  // namespace renfold::console
