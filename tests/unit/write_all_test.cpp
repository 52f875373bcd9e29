// The program's one writer and every path that writes through it: a write that takes no byte is
// a failure (never retried for ever), a full non-blocking descriptor is waited for or given up.
#include "console/host/linux/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <thread>

#include "console/host/linux/input_wait.h"
#include "console/host/linux/linux_dos.h"
#include "console/host/linux/signals.h"
#include "console/host/linux/terminal_modes.h"
#include "console/host/linux/tty_session.h"
#include "tests/unit/child_process.h"

namespace renfold::host::linux_host {
namespace {

using namespace std::chrono_literals;

// From now on in this process, every write() to descriptor fd returns 0 without writing, as
// some devices and file systems do.
bool MakeWritesReturnZero(int fd) {
  std::array<sock_filter, 6> program = {{
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_write, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(fd), 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | 0),  // the call returns -0: zero bytes
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  }};
  const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

struct Pipe {
  Pipe() {
    if (::pipe2(fds.data(), O_CLOEXEC) != 0) fds = {-1, -1};
  }
  ~Pipe() {
    for (int fd : fds)
      if (fd >= 0) ::close(fd);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  int Read() const { return fds[0]; }
  int Write() const { return fds[1]; }
  std::array<int, 2> fds{};
};

// One writing path of the program, run on standard output with its writes returning 0: true
// when it reports the failure as it should (or, for paths without a result, simply ends).
struct ZeroWriteCase {
  const char* name;
  std::function<bool(int fd)> write;
  int endingSignal = 0;  // the signal that ends the path, 0 for one that returns
};
void PrintTo(const ZeroWriteCase& zeroWriteCase, std::ostream* out) {
  *out << zeroWriteCase.name;
}

const ZeroWriteCase kZeroWriteCases[] = {
    {"WriteAll", [](int fd) { return !WriteAll(fd, "abc"); }},
    {"WriteAllGivingUpWhenFull", [](int fd) { return !WriteAll(fd, "abc", WhenFull::GiveUp); }},
    {"StandardOutput",
     [](int /*fd*/) {
       const char* argv[] = {"renfold", nullptr};
       LinuxDos dos(1, argv, nullptr);
       // Gathered first, written by the flush.
       return dos.Write(kStdout, "redirected output") && !dos.FlushOutput();
     }},
    {"SignalHandlerGivingTheTerminalBack",
     [](int fd) {
       TerminalModes modes(fd);
       if (!modes.TakeBytes({}, "give back")) return false;
       SignalTargets targets;
       targets.modes = &modes;
       if (!InstallSignalHandlers(targets)) return false;
       ::raise(SIGTERM);
       return false;  // the handler ends the process by the signal
     },
     SIGTERM},
    {"WakeByte",
     [](int fd) {
       InputWait::Wake(fd);
       return true;
     }},
};

class ZeroWriteTest : public testing::TestWithParam<ZeroWriteCase> {};

TEST_P(ZeroWriteTest, IsAFailureAndEndsAtOnce) {
  Pipe pipe;
  ASSERT_GE(pipe.Write(), 0);
  const test::ChildResult child = test::RunChild(
      [&]() -> std::string {
        CHILD_CHECK(::dup2(pipe.Write(), STDOUT_FILENO) == STDOUT_FILENO);
        CHILD_CHECK(MakeWritesReturnZero(STDOUT_FILENO));
        CHILD_CHECK(GetParam().write(STDOUT_FILENO));
        return {};
      },
      10s);
  ASSERT_TRUE(child.ended) << "still writing: the zero return was taken as progress";
  if (GetParam().endingSignal != 0) {
    EXPECT_EQ(child.failedCheck, "");
    EXPECT_TRUE(WIFSIGNALED(child.status) && WTERMSIG(child.status) == GetParam().endingSignal)
        << child.status;
  } else {
    EXPECT_TRUE(test::Passed(child));
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, ZeroWriteTest, testing::ValuesIn(kZeroWriteCases),
                         [](const auto& test) { return std::string(test.param.name); });

// Fills a non-blocking pipe; returns how many bytes it took.
std::size_t Fill(int fd) {
  std::size_t taken = 0;
  const std::string block(4096, 'f');
  for (;;) {
    const ssize_t n = ::write(fd, block.data(), block.size());
    if (n <= 0) return taken;
    taken += static_cast<std::size_t>(n);
  }
}

TEST(WriteAll, FullNonBlockingDescriptorIsWaitedForOrGivenUp) {
  Pipe pipe;
  ASSERT_EQ(::fcntl(pipe.Write(), F_SETFL, O_NONBLOCK), 0);
  const std::size_t filled = Fill(pipe.Write());
  ASSERT_GT(filled, 0U);
  EXPECT_FALSE(WriteAll(pipe.Write(), "x", WhenFull::GiveUp));

  // The reader drains everything: the waiting writer gets all its bytes through.
  const std::string more(10000, 'm');
  std::string got;
  std::thread reader([&] {
    while (got.size() < filled + more.size()) {
      char buffer[4096];
      const ssize_t n = ::read(pipe.Read(), buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
  });
  const bool written = WriteAll(pipe.Write(), more);
  reader.join();
  EXPECT_TRUE(written);
  ASSERT_EQ(got.size(), filled + more.size());
  EXPECT_EQ(got.substr(filled), more);
}

}  // namespace
}  // namespace renfold::host::linux_host
