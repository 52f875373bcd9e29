/*
 * Blocks signals for the calling thread and restores its earlier mask, so nested holds unwind in
 * order.
 */
#include "console/host/linux/held_signals.h"

#include <pthread.h>

#include <initializer_list>

namespace renfold::host::linux_host {

HeldSignals::HeldSignals() noexcept {
  sigset_t held;
  sigfillset(&held);
  for (const int fault : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS})
    sigdelset(&held, fault);
  held_ = ::pthread_sigmask(SIG_BLOCK, &held, &previous_) == 0;
}

HeldSignals::~HeldSignals() {
  // A failed block saved no mask to restore.
  if (held_) ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace renfold::host::linux_host
