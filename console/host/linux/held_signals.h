#pragma once

#include <signal.h>

namespace renfold::host::linux_host {

// Holds back every signal sent to the process (an ending signal, the break key, a stop) while it
// lives, so that a move's steps and their clean-up run to the end; what arrived meanwhile is
// acted on when it goes. The faults of the program's own code stay deliverable.
class HeldSignals {
 public:
  HeldSignals() noexcept;
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t previous_{};
  bool held_ = false;
};

}  // namespace renfold::host::linux_host
