#pragma once

#include <sys/types.h>

#include "pty_terminal.h"
#include "unique_fd.h"

namespace renfold::test {

// Forks and runs launch.program with the pseudo-terminal slave as its controlling terminal and
// standard handles (less those the launch redirects). Returns the child's pid; throws
// std::system_error when the fork fails. The child exits with 127 when it cannot exec.
pid_t SpawnOnTerminal(const Launch& launch, int master, int slave);

// Forks and runs launch.program in a session of its own without a controlling terminal; its
// standard handles are this process's, less those the launch redirects or closes.
pid_t SpawnWithoutTerminal(const Launch& launch);

// A program started as a job of its own session leader (see SpawnJobOnTerminal).
struct SpawnedJob {
  pid_t leader = -1;   // the child of this process: ends as the program ended
  pid_t program = -1;  // the program itself, the leader's child
  // The wait statuses the leader sees for the program (waitpid with WUNTRACED | WCONTINUED),
  // one int each, in order; end of file once the leader has gone.
  UniqueFd statuses;
};

// As a shell with job control does: the child becomes the session leader on the terminal and
// starts the program in a process group of its own, in the foreground. Unlike a program that
// leads its own session, whose process group is orphaned (its parent, this process, belongs to
// another session), the program's group then has a parent in the session, so the kernel stops
// it on SIGTSTP. The leader reports the program's stops and continues and, when the program
// ends, ends the same way (same exit code or same signal).
SpawnedJob SpawnJobOnTerminal(const Launch& launch, int master, int slave);

}  // namespace renfold::test
