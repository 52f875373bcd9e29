#pragma once

// Runs a piece of a test in a child process with a deadline, so that a call that never returns
// (a spin, a wait for ever) fails the test instead of hanging it.
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>

namespace renfold::tests {

// Runs body() in a child that exits with its result; returns the child's wait status, or nothing
// when it did not end within the time (it is then killed).
template <typename Body>
std::optional<int> InChildWithin(std::chrono::milliseconds limit, Body body) {
  const pid_t pid = ::fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::_exit(body());
  }
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  pollfd ended{pidfd, POLLIN, 0};
  int ready = 0;
  do {
    ready = ::poll(&ended, 1, static_cast<int>(limit.count()));
  } while (ready < 0 && errno == EINTR);
  if (pidfd >= 0) ::close(pidfd);
  if (ready <= 0) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (ready <= 0) return std::nullopt;
  return status;
}

// The exit code of a child that exited, -1 for one that ended otherwise or did not end.
inline int ExitCode(const std::optional<int>& status) {
  return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

}  // namespace renfold::tests
