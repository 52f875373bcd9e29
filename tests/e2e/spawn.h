#pragma once

#include <sys/types.h>

#include "pty_terminal.h"

namespace renfold::e2e {

// Forks and runs launch.program with the pseudo-terminal slave as its controlling terminal and
// standard handles (less those the launch redirects). Returns the child's pid; throws
// std::system_error when the fork fails. The child exits with 127 when it cannot exec.
pid_t SpawnOnTerminal(const Launch& launch, int master, int slave);

}  // namespace renfold::e2e
