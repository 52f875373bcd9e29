// The signal handlers, each installed in a child process.
#include "console/host/linux/signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "console/host/linux/tty_session.h"
#include "tests/unit/child_process.h"
#include "tests/unit/pty_pair.h"

namespace renfold::host::linux_host {
namespace {

using test::Canonical;
using test::Passed;
using test::PtyPair;
using test::RunChild;
using test::TakeAsControllingTerminal;
using test::WrittenSoFar;

constexpr const char* kGiveBack = "<give back>";
constexpr const char* kResume = "<resume>";

class RecordingWatch final : public KeyWatch {
 public:
  WatchVerdict Inspect(const KeyEvent& event) noexcept override {
    events.fetch_add(1);
    last = event;
    return WatchVerdict::Swallow;
  }
  std::atomic<int> events{0};
  KeyEvent last{};
};

// In a child: the terminal in raw mode with the handlers installed.
struct HandledTerminal {
  TtySession tty;
  bool ready = false;
  HandledTerminal() {
    if (tty.Headless() || !tty.EnterRawMode()) return;
    const auto bytes = tty.Modes().TakeBytes({}, kGiveBack);
    if (!bytes || !tty.Modes().SetBytes(*bytes, kResume, kGiveBack)) return;
    SignalTargets targets;
    targets.modes = &tty.Modes();
    ready = InstallSignalHandlers(targets);
  }
};

// Every signal whose default action ends the process.
std::vector<int> EndingSignals() {
  std::vector<int> signals = {SIGTERM, SIGQUIT,  SIGHUP,       SIGSEGV, SIGBUS,    SIGILL,
                              SIGABRT, SIGUSR1,  SIGUSR2,      SIGALRM, SIGVTALRM, SIGPROF,
                              SIGXCPU, SIGXFSZ,  SIGSYS,       SIGTRAP, SIGIO,     SIGSTKFLT,
                              SIGPWR,  SIGRTMIN, SIGRTMIN + 1, SIGRTMAX};
  return signals;
}

TEST(Signals, EndingSignalsGiveTheTerminalBackAndEndByTheSignal) {
  for (const int signal : EndingSignals()) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    const test::ChildResult child = RunChild([&]() -> std::string {
      CHILD_CHECK(TakeAsControllingTerminal(pty.SlaveName()) >= 0);
      HandledTerminal terminal;
      CHILD_CHECK(terminal.ready);
      ::raise(signal);
      return "the signal did not end the child";
    });
    ASSERT_EQ(child.failedCheck, "") << strsignal(signal);
    ASSERT_TRUE(WIFSIGNALED(child.status)) << strsignal(signal) << " status " << child.status;
    EXPECT_EQ(WTERMSIG(child.status), signal) << strsignal(signal);
    EXPECT_EQ(WrittenSoFar(pty), kGiveBack) << strsignal(signal);
    EXPECT_TRUE(Canonical(pty.slave())) << strsignal(signal);
  }
}

// A hang-up found on the terminal ends the program as SIGHUP does, also while the program does
// not take SIGHUP (ignored, or blocked by whoever started it).
TEST(Signals, EndAsBySignalEndsEvenWhileTheSignalIsIgnoredOrBlocked) {
  for (const bool blocked : {false, true}) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    const test::ChildResult child = RunChild([&]() -> std::string {
      CHILD_CHECK(TakeAsControllingTerminal(pty.SlaveName()) >= 0);
      HandledTerminal terminal;
      CHILD_CHECK(terminal.ready);
      if (blocked) {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGHUP);
        sigprocmask(SIG_BLOCK, &set, nullptr);
      } else {
        ::signal(SIGHUP, SIG_IGN);
      }
      EndAsBySignal(SIGHUP);
    });
    ASSERT_EQ(child.failedCheck, "") << "blocked " << blocked;
    ASSERT_TRUE(WIFSIGNALED(child.status)) << "blocked " << blocked << " status " << child.status;
    EXPECT_EQ(WTERMSIG(child.status), SIGHUP);
    EXPECT_EQ(WrittenSoFar(pty), kGiveBack);
    EXPECT_TRUE(Canonical(pty.slave()));
  }
}

TEST(Signals, InterruptIsTheBreakKeyAndWakesTheKeyboard) {
  EXPECT_TRUE(Passed(RunChild([]() -> std::string {
    RecordingWatch watch;
    int wake[2];
    CHILD_CHECK(::pipe(wake) == 0);
    SignalTargets targets;
    targets.watch = &watch;
    targets.wakeFd = wake[1];
    CHILD_CHECK(InstallSignalHandlers(targets));
    ::raise(SIGINT);
    ::raise(SIGINT);
    CHILD_CHECK(watch.events.load() == 2);
    const KeyEvent& e = watch.last;
    CHILD_CHECK(e.scan == 0x46 && e.extended && e.ctrl);
    CHILD_CHECK(!e.release && !e.alt && !e.shift);
    char woken[4];
    CHILD_CHECK(::read(wake[0], woken, sizeof woken) == 2);
    return {};  // the process goes on after the break key
  })));
}

// Ends the process with a status of its own on the fault; posts the sent ones when told to.
class ExitingDivideError final : public DivideErrorHandler {
 public:
  explicit ExitingDivideError(int status, bool posts = false) : status_(status), posts_(posts) {}
  void OnFault() override { ::_exit(status_); }
  bool OnSent() noexcept override {
    if (posts_) posted.fetch_add(1);
    return posts_;
  }
  std::atomic<int> posted{0};

 private:
  int status_;
  bool posts_;
};

TEST(Signals, DivideErrorCallsTheHandler) {
  const test::ChildResult called = RunChild([]() -> std::string {
    ExitingDivideError handler(42);
    SignalTargets targets;
    targets.divideError = &handler;
    CHILD_CHECK(InstallSignalHandlers(targets));
    ::raise(SIGFPE);
    return "the handler came back";
  });
  EXPECT_EQ(called.failedCheck, "");
  ASSERT_TRUE(WIFEXITED(called.status));
  EXPECT_EQ(WEXITSTATUS(called.status), 42);

  const test::ChildResult unhandled = RunChild([]() -> std::string {
    CHILD_CHECK(InstallSignalHandlers({}));
    ::raise(SIGFPE);
    return "SIGFPE did not end the child";
  });
  EXPECT_EQ(unhandled.failedCheck, "");
  ASSERT_TRUE(WIFSIGNALED(unhandled.status));
  EXPECT_EQ(WTERMSIG(unhandled.status), SIGFPE);
}

TEST(Signals, SentDivideErrorIsPostedAndTheWaitWoken) {
  EXPECT_TRUE(Passed(RunChild([]() -> std::string {
    int wake[2];
    CHILD_CHECK(::pipe(wake) == 0);
    SignalTargets targets;
    targets.wakeFd = wake[1];
    ExitingDivideError handler(40, true);  // the fault must not be called for a sent signal
    targets.divideError = &handler;
    CHILD_CHECK(InstallSignalHandlers(targets));
    ::kill(::getpid(), SIGFPE);
    CHILD_CHECK(handler.posted.load() == 1);
    char woken = 0;
    CHILD_CHECK(::read(wake[0], &woken, 1) == 1);
    return {};  // the program goes on and raises the error at its next step
  })));
}

TEST(Signals, DispositionsAndTheirRemoval) {
  EXPECT_TRUE(Passed(RunChild([]() -> std::string {
    const int signals[] = {SIGINT,  SIGTERM, SIGHUP, SIGUSR1,  SIGTSTP,
                           SIGCONT, SIGPIPE, SIGFPE, SIGRTMIN, SIGRTMAX};
    struct sigaction found[std::size(signals)] = {};
    for (std::size_t i = 0; i < std::size(signals); ++i)
      ::sigaction(signals[i], nullptr, &found[i]);
    CHILD_CHECK(InstallSignalHandlers({}));
    CHILD_CHECK(!InstallSignalHandlers({}));  // once only
    struct sigaction now {};
    ::sigaction(SIGINT, nullptr, &now);
    CHILD_CHECK((now.sa_flags & SA_RESTART) == 0 && now.sa_handler != SIG_DFL);
    ::sigaction(SIGPIPE, nullptr, &now);
    CHILD_CHECK(now.sa_handler == SIG_IGN);
    RemoveSignalHandlers();
    for (std::size_t i = 0; i < std::size(signals); ++i) {
      ::sigaction(signals[i], nullptr, &now);
      if (now.sa_handler != found[i].sa_handler) {
        return std::string("not put back: ") + strsignal(signals[i]);
      }
    }
    CHILD_CHECK(InstallSignalHandlers({}));  // may be installed again after removal
    return {};
  })));
}

TEST(Signals, StopGivesTheTerminalBackAndContinueTakesItAgain) {
  PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  // The session leader starts the program in a process group of its own in the foreground,
  // as a shell does, so that the stop really happens.
  EXPECT_TRUE(Passed(RunChild([&]() -> std::string {
    const int fd = TakeAsControllingTerminal(pty.SlaveName());
    CHILD_CHECK(fd >= 0);
    int go[2];
    CHILD_CHECK(::pipe(go) == 0);
    const pid_t program = ::fork();
    if (program == 0) {
      ::setpgid(0, 0);
      char byte = 0;
      if (::read(go[0], &byte, 1) != 1) ::_exit(30);
      HandledTerminal terminal;
      if (!terminal.ready) ::_exit(31);
      ::raise(SIGTSTP);
      ::_exit(Canonical(terminal.tty.fd()) ? 32 : 0);  // raw again after SIGCONT
    }
    ::setpgid(program, program);
    CHILD_CHECK(::tcsetpgrp(fd, program) == 0);
    WriteAll(go[1], "g");
    int state = 0;
    CHILD_CHECK(::waitpid(program, &state, WUNTRACED) == program);
    CHILD_CHECK(WIFSTOPPED(state) && WSTOPSIG(state) == SIGTSTP);
    CHILD_CHECK(Canonical(fd));  // given back while stopped
    ::kill(program, SIGCONT);
    CHILD_CHECK(::waitpid(program, &state, 0) == program && WIFEXITED(state));
    // The program's own exit status: 30 no go, 31 no handlers, 32 not raw after SIGCONT.
    CHILD_CHECK(WEXITSTATUS(state) == 0);
    return {};
  })));
  EXPECT_EQ(WrittenSoFar(pty), std::string(kGiveBack) + kResume);
}

TEST(Signals, StopRefusedToAnOrphanedGroupTakesTheTerminalAgainAtOnce) {
  PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  EXPECT_TRUE(Passed(RunChild([&]() -> std::string {
    // A session leader's group is orphaned: the system does not stop it for SIGTSTP.
    CHILD_CHECK(TakeAsControllingTerminal(pty.SlaveName()) >= 0);
    HandledTerminal terminal;
    CHILD_CHECK(terminal.ready);
    ::raise(SIGTSTP);
    CHILD_CHECK(!Canonical(terminal.tty.fd()));
    return {};
  })));
  // Given back for the stop, taken again, and given back when the session goes.
  EXPECT_EQ(WrittenSoFar(pty), std::string(kGiveBack) + kResume + kGiveBack);
}

TEST(Signals, ContinueAfterTheEndLeavesTheTerminalAlone) {
  PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  EXPECT_TRUE(Passed(RunChild([&]() -> std::string {
    CHILD_CHECK(TakeAsControllingTerminal(pty.SlaveName()) >= 0);
    HandledTerminal terminal;
    CHILD_CHECK(terminal.ready);
    terminal.tty.Modes().End();  // the program's end
    ::raise(SIGCONT);
    CHILD_CHECK(Canonical(terminal.tty.fd()));
    return {};
  })));
  EXPECT_EQ(WrittenSoFar(pty), kGiveBack);  // by the end, and nothing taken again
}

// One signal that comes while another handler, or the program's own end, is giving the modes
// back. The modes are taken on a pipe whose reader asks for a signal at every write (O_ASYNC with
// F_SETSIG): the signal arrives as the first undo's write returns, in the middle of the giving
// back, at the same point on every run.
struct Interleaving {
  const char* name;
  int first;     // raised by the process; 0: the program's own end (TerminalModes::End)
  int arriving;  // sent by the first undo's write
  int endsBy;    // the signal that ends the process; 0: it exits with 0
};

void PrintTo(const Interleaving& interleaving, std::ostream* out) {
  *out << interleaving.name;
}

const Interleaving kInterleavings[] = {
    {"an end during a stop", SIGTSTP, SIGTERM, SIGTERM},
    {"a stop during an end", SIGTERM, SIGTSTP, SIGTERM},
    {"a continue during an end", SIGTERM, SIGCONT, SIGTERM},
    {"an end during an end", SIGHUP, SIGTERM, SIGTERM},
    {"an end during the program's end", 0, SIGTERM, SIGTERM},
    {"a stop during the program's end", 0, SIGTSTP, 0},
};

class InterleavedSignals : public testing::TestWithParam<Interleaving> {};

// Every mode is given back exactly once, last taken first, and none is taken again.
TEST_P(InterleavedSignals, GiveEveryModeBackExactlyOnce) {
  const Interleaving& c = GetParam();
  std::array<int, 2> ends{};
  ASSERT_EQ(::pipe2(ends.data(), O_CLOEXEC), 0);
  const test::ChildResult child = RunChild(
      [&]() -> std::string {
        // A session of its own: the group is orphaned, so the system refuses a stop.
        CHILD_CHECK(::setsid() > 0);
        TerminalModes modes(ends[1]);
        for (const char* mode : {"a", "b", "c"}) {
          CHILD_CHECK(modes.TakeBytes(std::string("<take ") + mode + ">",
                                      std::string("<undo ") + mode + ">"));
        }
        SignalTargets targets;
        targets.modes = &modes;
        CHILD_CHECK(InstallSignalHandlers(targets));
        std::array<char, 64> taken{};
        CHILD_CHECK(::read(ends[0], taken.data(), taken.size()) == 24);
        CHILD_CHECK(::fcntl(ends[0], F_SETOWN, ::getpid()) == 0);
        CHILD_CHECK(::fcntl(ends[0], F_SETSIG, c.arriving) == 0);
        CHILD_CHECK(::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_ASYNC) == 0);
        if (c.first == 0) {
          modes.End();
        } else {
          ::raise(c.first);
        }
        return c.endsBy == 0 ? "" : "the signals did not end the child";
      },
      std::chrono::seconds(10));
  ::close(ends[1]);
  std::string written;
  std::array<char, 256> buffer{};
  for (ssize_t got; (got = ::read(ends[0], buffer.data(), buffer.size())) > 0;) {
    written.append(buffer.data(), static_cast<std::size_t>(got));
  }
  ::close(ends[0]);
  ASSERT_TRUE(child.ended) << "the child did not end in time; written: " << written.substr(0, 200);
  EXPECT_EQ(child.failedCheck, "");
  if (c.endsBy == 0) {
    EXPECT_TRUE(Passed(child));
  } else {
    ASSERT_TRUE(WIFSIGNALED(child.status)) << "status " << child.status;
    EXPECT_EQ(WTERMSIG(child.status), c.endsBy) << strsignal(WTERMSIG(child.status));
  }
  EXPECT_EQ(written, "<undo c><undo b><undo a>");
}

INSTANTIATE_TEST_SUITE_P(Signals, InterleavedSignals, testing::ValuesIn(kInterleavings),
                         [](const auto& test) {
                           std::string name = test.param.name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace renfold::host::linux_host
