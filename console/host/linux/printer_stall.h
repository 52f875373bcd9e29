#pragma once

#include <chrono>

namespace renfold::host::linux_host {

// How long the printer has taken no byte while the program waited for it. A printer that stops
// taking bytes for good is a failed device; a slow one is not: the time starts again at every
// byte it takes, and only the time spent waiting for it counts (not a pause of the program, nor
// what the program does between two writes).
class PrinterStall {
 public:
  using Duration = std::chrono::steady_clock::duration;

  explicit PrinterStall(std::chrono::milliseconds limit) : limit_(limit) {}

  // The printer took bytes.
  void Progress() { stalled_ = {}; }
  // The program waited this long and the printer took nothing.
  void Waited(Duration waited) { stalled_ += waited; }
  // The printer has stopped for good.
  bool Exceeded() const { return stalled_ >= limit_; }
  // How long the next wait may last, in whole milliseconds (rounded up, so that a wait that
  // runs out has used up the time).
  int LeftMs() const {
    if (Exceeded()) return 0;
    return static_cast<int>(
        std::chrono::ceil<std::chrono::milliseconds>(limit_ - stalled_).count());
  }

 private:
  Duration limit_;
  Duration stalled_{};
};

}  // namespace renfold::host::linux_host
