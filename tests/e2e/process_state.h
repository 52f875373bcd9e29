#pragma once

#include <sys/types.h>

namespace renfold::test {

// The process (a child of this one) sleeps in its wait for input (poll, ppoll, epoll or pselect)
// with no signal pending: every signal sent to it so far has been handled to its end, and nothing
// runs until the next one. False when the process cannot be looked at.
bool WaitsWithNothingPending(pid_t pid);

// The process (a child of this one) sleeps in a system call, whichever, with no signal pending.
bool SleepsWithNothingPending(pid_t pid);

}  // namespace renfold::test
