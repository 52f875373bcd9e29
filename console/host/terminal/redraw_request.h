#pragma once

#include <atomic>

namespace renfold::host::terminal {

// Asks the screen to draw itself again at its next flush: the terminal's size changed, or
// someone else wrote over it while the program was stopped. Set from a signal handler.
class RedrawRequest {
 public:
  // Async-signal-safe.
  void Set() noexcept { wanted_.store(true); }
  bool Take() noexcept { return wanted_.exchange(false); }

 private:
  std::atomic<bool> wanted_{false};
  static_assert(std::atomic<bool>::is_always_lock_free);
};

}  // namespace renfold::host::terminal
