#pragma once

// Child processes for the tests of the terminal session and the signal handlers: whatever
// installs handlers or takes a controlling terminal runs in a child, so the test process keeps
// its own.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>

#include "console/host/linux/tty_session.h"
#include "tests/unit/pty_pair.h"

namespace renfold::tests {

// Runs body in a child process; returns the child's wait status.
template <typename Body>
inline int InChild(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// The same with a deadline, so that a call that never returns (a spin, a wait for ever) fails
// the test instead of hanging it: the wait status, or nothing when the child did not end within
// the time (it is then killed).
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

// In a child: a new session whose controlling terminal is the pseudo-terminal's slave.
inline int TakeAsControllingTerminal(const std::string& slaveName) {
  if (::setsid() < 0) return -1;
  const int fd = ::open(slaveName.c_str(), O_RDWR);
  if (fd >= 0) ::ioctl(fd, TIOCSCTTY, 0);
  return fd;
}

inline bool Canonical(int fd) {
  termios mode{};
  ::tcgetattr(fd, &mode);
  return (mode.c_lflag & ICANON) != 0;
}

// Everything the program side wrote, up to a marker the test writes itself at the end.
inline std::string WrittenSoFar(const PtyPair& pty) {
  host::linux_host::WriteAll(pty.slave(), "#end");
  std::string got = pty.ReadUntil("#end");
  return got.substr(0, got.find("#end"));
}

}  // namespace renfold::tests
