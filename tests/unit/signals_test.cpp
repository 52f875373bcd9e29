// The signal handlers, each installed in a child process.
#include "console/host/linux/signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "console/host/linux/tty_session.h"
#include "console/host/terminal/terminal_restore_bytes.h"
#include "tests/unit/child_process.h"
#include "tests/unit/pty_pair.h"

namespace renfold::host::linux_host {
namespace {

using terminal::TerminalRestoreBytes;
using tests::Canonical;
using tests::InChild;
using tests::PtyPair;
using tests::TakeAsControllingTerminal;
using tests::WrittenSoFar;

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
  TerminalRestoreBytes bytes;
  bool ready = false;
  HandledTerminal() {
    if (tty.Headless() || !tty.EnterRawMode()) return;
    bytes.Set(kGiveBack, kResume);
    SignalTargets targets;
    targets.tty = &tty;
    targets.restore = &bytes;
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
    const int status = InChild([&] {
      if (TakeAsControllingTerminal(pty.SlaveName()) < 0) return 10;
      HandledTerminal terminal;
      if (!terminal.ready) return 11;
      ::raise(signal);
      return 12;
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << strsignal(signal) << " status " << status;
    EXPECT_EQ(WTERMSIG(status), signal) << strsignal(signal);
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
    const int status = InChild([&] {
      if (TakeAsControllingTerminal(pty.SlaveName()) < 0) return 10;
      HandledTerminal terminal;
      if (!terminal.ready) return 11;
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
    ASSERT_TRUE(WIFSIGNALED(status)) << "blocked " << blocked << " status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGHUP);
    EXPECT_EQ(WrittenSoFar(pty), kGiveBack);
    EXPECT_TRUE(Canonical(pty.slave()));
  }
}

TEST(Signals, InterruptIsTheBreakKeyAndWakesTheKeyboard) {
  const int status = InChild([] {
    RecordingWatch watch;
    int wake[2];
    if (::pipe(wake) != 0) return 10;
    SignalTargets targets;
    targets.watch = &watch;
    targets.wakeFd = wake[1];
    if (!InstallSignalHandlers(targets)) return 11;
    ::raise(SIGINT);
    ::raise(SIGINT);
    if (watch.events.load() != 2) return 12;
    const KeyEvent& e = watch.last;
    if (e.scan != 0x46 || !e.extended || !e.ctrl || e.release || e.alt || e.shift) return 13;
    char woken[4];
    if (::read(wake[0], woken, sizeof woken) != 2) return 14;
    return 0;  // the process goes on after the break key
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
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
  const int called = InChild([] {
    ExitingDivideError handler(42);
    SignalTargets targets;
    targets.divideError = &handler;
    if (!InstallSignalHandlers(targets)) return 10;
    ::raise(SIGFPE);
    return 11;
  });
  ASSERT_TRUE(WIFEXITED(called));
  EXPECT_EQ(WEXITSTATUS(called), 42);

  const int unhandled = InChild([] {
    if (!InstallSignalHandlers({})) return 10;
    ::raise(SIGFPE);
    return 11;
  });
  ASSERT_TRUE(WIFSIGNALED(unhandled));
  EXPECT_EQ(WTERMSIG(unhandled), SIGFPE);
}

TEST(Signals, SentDivideErrorIsPostedAndTheWaitWoken) {
  const int status = InChild([] {
    int wake[2];
    if (::pipe(wake) != 0) return 10;
    SignalTargets targets;
    targets.wakeFd = wake[1];
    ExitingDivideError handler(40, true);  // the fault must not be called for a sent signal
    targets.divideError = &handler;
    if (!InstallSignalHandlers(targets)) return 11;
    ::kill(::getpid(), SIGFPE);
    if (handler.posted.load() != 1) return 12;
    char woken = 0;
    if (::read(wake[0], &woken, 1) != 1) return 13;
    return 0;  // the program goes on and raises the error at its next step
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Signals, DispositionsAndTheirRemoval) {
  const int status = InChild([] {
    const int signals[] = {SIGINT,  SIGTERM, SIGHUP, SIGUSR1,  SIGTSTP,
                           SIGCONT, SIGPIPE, SIGFPE, SIGRTMIN, SIGRTMAX};
    struct sigaction found[std::size(signals)] = {};
    for (std::size_t i = 0; i < std::size(signals); ++i)
      ::sigaction(signals[i], nullptr, &found[i]);
    if (!InstallSignalHandlers({})) return 10;
    if (InstallSignalHandlers({})) return 11;  // once only
    struct sigaction now {};
    ::sigaction(SIGINT, nullptr, &now);
    if ((now.sa_flags & SA_RESTART) != 0 || now.sa_handler == SIG_DFL) return 12;
    ::sigaction(SIGPIPE, nullptr, &now);
    if (now.sa_handler != SIG_IGN) return 13;
    RemoveSignalHandlers();
    for (std::size_t i = 0; i < std::size(signals); ++i) {
      ::sigaction(signals[i], nullptr, &now);
      if (now.sa_handler != found[i].sa_handler) return 20 + signals[i];
    }
    return InstallSignalHandlers({}) ? 0 : 14;  // may be installed again after removal
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Signals, StopGivesTheTerminalBackAndContinueTakesItAgain) {
  PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  // The session leader starts the program in a process group of its own in the foreground,
  // as a shell does, so that the stop really happens.
  const int status = InChild([&] {
    const int fd = TakeAsControllingTerminal(pty.SlaveName());
    if (fd < 0) return 10;
    int go[2];
    if (::pipe(go) != 0) return 11;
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
    if (::tcsetpgrp(fd, program) != 0) return 12;
    WriteAll(go[1], "g");
    int state = 0;
    if (::waitpid(program, &state, WUNTRACED) != program) return 13;
    if (!WIFSTOPPED(state) || WSTOPSIG(state) != SIGTSTP) return 14;
    if (!Canonical(fd)) return 15;  // given back while stopped
    ::kill(program, SIGCONT);
    if (::waitpid(program, &state, 0) != program || !WIFEXITED(state)) return 16;
    return WEXITSTATUS(state);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(WrittenSoFar(pty), std::string(kGiveBack) + kResume);
}

TEST(Signals, StopRefusedToAnOrphanedGroupTakesTheTerminalAgainAtOnce) {
  PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  const int status = InChild([&] {
    // A session leader's group is orphaned: the system does not stop it for SIGTSTP.
    if (TakeAsControllingTerminal(pty.SlaveName()) < 0) return 10;
    HandledTerminal terminal;
    if (!terminal.ready) return 11;
    ::raise(SIGTSTP);
    return Canonical(terminal.tty.fd()) ? 12 : 0;
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(WrittenSoFar(pty), std::string(kGiveBack) + kResume);
}

TEST(Signals, ContinueAfterTheEndLeavesTheTerminalAlone) {
  PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  const int status = InChild([&] {
    if (TakeAsControllingTerminal(pty.SlaveName()) < 0) return 10;
    HandledTerminal terminal;
    if (!terminal.ready) return 11;
    terminal.tty.RestoreMode();  // the program's end
    ::raise(SIGCONT);
    return Canonical(terminal.tty.fd()) ? 0 : 12;
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(WrittenSoFar(pty), "");
}

}  // namespace
}  // namespace renfold::host::linux_host
