#pragma once

// Child processes for the tests of the terminal session, the signal handlers and the standard
// descriptors: whatever installs handlers, takes a controlling terminal or changes process-wide
// state runs in a child, so the test process keeps its own.
#include <fcntl.h>
#include <gtest/gtest.h>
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
#include <string>

#include "console/host/linux/write_all.h"
#include "tests/unit/pty_pair.h"

namespace renfold::test {

// What a child process did: whether it ended in time, its wait status, and the text of the
// check that failed in it (empty when every check held or when the child ended before its body
// returned).
struct ChildResult {
  bool ended = true;
  int status = 0;
  std::string failedCheck;
};

// In a child's body (a function returning std::string): ends the body with the condition's text
// and line when the condition does not hold.
#define CHILD_CHECK(condition)                                                     \
  do {                                                                             \
    if (!(condition)) return "line " + std::to_string(__LINE__) + ": " #condition; \
  } while (false)

// Runs body in a child process and waits for its end, at most for the limit, so that a call that
// never returns (a spin, a wait for ever) fails the test instead of hanging it: a child still
// running then is killed and counts as not ended. What body returns (the text of its failed
// check, or nothing) comes back through a pipe; the child exits with 0 when it is empty, else 1.
template <typename Body>
ChildResult RunChild(Body body, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return {true, -1, "no pipe for the child's report"};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(report[0]);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    const std::string failed = body();
    host::linux_host::WriteAll(report[1], failed);
    ::_exit(failed.empty() ? 0 : 1);
  }
  ::close(report[1]);
  ChildResult result;
  // The report ends when the child does (or when a grandchild that kept the pipe does).
  const auto deadline = std::chrono::steady_clock::now() + limit;
  char buffer[256];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd readable{report[0], POLLIN, 0};
    const int ready = ::poll(&readable, 1, static_cast<int>(std::max<long>(left.count(), 0)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      result.ended = false;
      ::kill(pid, SIGKILL);
      break;
    }
    const ssize_t got = ::read(report[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    result.failedCheck.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(report[0]);
  while (::waitpid(pid, &result.status, 0) < 0 && errno == EINTR) {
  }
  return result;
}

// The child ended in time, its body returned with every check held and it exited with 0.
inline testing::AssertionResult Passed(const ChildResult& child) {
  if (!child.ended) return testing::AssertionFailure() << "the child did not end in time";
  if (!child.failedCheck.empty()) return testing::AssertionFailure() << child.failedCheck;
  if (!WIFEXITED(child.status)) {
    return testing::AssertionFailure() << "the child ended by signal " << WTERMSIG(child.status);
  }
  if (WEXITSTATUS(child.status) != 0) {
    return testing::AssertionFailure() << "the child exited with " << WEXITSTATUS(child.status);
  }
  return testing::AssertionSuccess();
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

}  // namespace renfold::test
