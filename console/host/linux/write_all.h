#pragma once

#include <string_view>

#include "console/host/library_api.h"

namespace renfold::host::linux_host {

// What a write does when the descriptor is non-blocking and full (EAGAIN).
enum class WhenFull {
  Wait,    // waits in poll() until it takes bytes again (a descriptor left non-blocking)
  GiveUp,  // fails at once (a wake-up byte: a full pipe already holds one)
};

// The one writer of the program. Writes all bytes, going on after a partial write and retrying
// after an interruption. A write that takes no byte at all (returns 0) is a failure like any
// error: it would otherwise be retried for ever. False on failure. Async-signal-safe.
RENFOLD_CONSOLE_API bool WriteAll(int fd, std::string_view bytes,
                                  WhenFull whenFull = WhenFull::Wait) noexcept;

}  // namespace renfold::host::linux_host
