// The controlling-terminal session and the signal handlers. Whatever installs handlers or takes a
// controlling terminal runs in a child process, so the test process keeps its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <atomic>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "console/host/linux/signals.h"
#include "console/host/linux/terminal_restore_bytes.h"
#include "console/host/linux/tty_session.h"
#include "tests/unit/pty_pair.h"

namespace renfold::host {
namespace {

using tests::PtyPair;

constexpr const char* kGiveBack = "<give back>";
constexpr const char* kResume = "<resume>";

// Runs body in a child process; returns the child's wait status.
template <typename Body>
int InChild(Body body) {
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

// In a child: a new session whose controlling terminal is the pseudo-terminal's slave.
int TakeAsControllingTerminal(const std::string& slaveName) {
  if (::setsid() < 0) return -1;
  const int fd = ::open(slaveName.c_str(), O_RDWR);
  if (fd >= 0) ::ioctl(fd, TIOCSCTTY, 0);
  return fd;
}

bool Canonical(int fd) {
  termios mode{};
  ::tcgetattr(fd, &mode);
  return (mode.c_lflag & ICANON) != 0;
}

// Everything the program side wrote, up to a marker the test writes itself at the end.
std::string WrittenSoFar(const PtyPair& pty) {
  WriteAll(pty.slave(), "#end");
  std::string got = pty.ReadUntil("#end");
  return got.substr(0, got.find("#end"));
}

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

// ---------------------------------------------------------------------------------------------
// TtySession.

TEST(TtySession, RawModeLeavesOutputProcessingAndRestoreGivesTheModeBack) {
  PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  const termios before = pty.SlaveMode();
  TtySession tty(::dup(pty.slave()));
  ASSERT_TRUE(tty.EnterRawMode());

  const termios raw = pty.SlaveMode();
  for (tcflag_t flag : {ICANON, ECHO, ISIG, IEXTEN}) EXPECT_EQ(raw.c_lflag & flag, 0u) << flag;
  for (tcflag_t flag : {IXON, ICRNL}) EXPECT_EQ(raw.c_iflag & flag, 0u) << flag;
  EXPECT_EQ(raw.c_cc[VMIN], 1);
  EXPECT_EQ(raw.c_cc[VTIME], 0);
  EXPECT_EQ(raw.c_oflag, before.c_oflag);
  EXPECT_EQ(raw.c_cflag, before.c_cflag);

  tty.RestoreMode();
  const termios after = pty.SlaveMode();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
}

TEST(TtySession, ReentersRawModeOnlyWhileItIsWanted) {
  PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  TtySession tty(::dup(pty.slave()));
  EXPECT_FALSE(tty.ReenterRawMode());  // not entered yet
  EXPECT_TRUE(Canonical(pty.slave()));

  ASSERT_TRUE(tty.EnterRawMode());
  tty.SuspendRawMode();
  EXPECT_TRUE(Canonical(pty.slave()));
  EXPECT_TRUE(tty.ReenterRawMode());
  EXPECT_FALSE(Canonical(pty.slave()));

  tty.RestoreMode();
  EXPECT_FALSE(tty.ReenterRawMode());
  EXPECT_TRUE(Canonical(pty.slave()));
}

TEST(TtySession, TypeAheadSurvivesEnteringRawMode) {
  PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  WriteAll(pty.master(), "ab");
  ASSERT_EQ(pty.ReadUntil("ab"), "ab");  // the echo: the line discipline holds the keys
  TtySession tty(::dup(pty.slave()));
  ASSERT_TRUE(tty.EnterRawMode());
  EXPECT_EQ(PtyPair::ReadFrom(tty.fd(), "ab"), "ab");
}

TEST(TtySession, DestructionGivesTheModeBack) {
  PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  {
    TtySession tty(::dup(pty.slave()));
    ASSERT_TRUE(tty.EnterRawMode());
    EXPECT_FALSE(Canonical(pty.slave()));
  }
  EXPECT_TRUE(Canonical(pty.slave()));
}

TEST(TtySession, SizeFromTheTerminal) {
  PtyPair pty(132, 43);
  ASSERT_TRUE(pty.Ok());
  TtySession tty(::dup(pty.slave()));
  EXPECT_EQ(tty.Size(), (ScreenSize{132, 43}));
  pty.SetSize(0, 0);
  EXPECT_EQ(tty.Size(), std::nullopt);  // a terminal that does not know its size
}

TEST(TtySession, HeadlessHasNoModeAndNoSize) {
  TtySession tty(-1);
  EXPECT_TRUE(tty.Headless());
  EXPECT_FALSE(tty.EnterRawMode());
  EXPECT_FALSE(tty.ReenterRawMode());
  EXPECT_EQ(tty.Size(), std::nullopt);
  tty.RestoreMode();
}

TEST(TtySession, OpensTheControllingTerminalOrIsHeadless) {
  PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  const int status = InChild([&] {
    if (TakeAsControllingTerminal(pty.SlaveName()) < 0) return 10;
    TtySession tty;
    if (tty.Headless()) return 11;
    if (!IsControllingTerminal(tty.fd())) return 12;
    if ((::fcntl(tty.fd(), F_GETFD) & FD_CLOEXEC) == 0) return 13;
    WriteAll(tty.fd(), "via /dev/tty");
    return 0;
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(WrittenSoFar(pty), "via /dev/tty");

  const int noTerminal = InChild([] {
    ::setsid();  // a new session has no controlling terminal
    TtySession tty;
    return tty.Headless() ? 0 : 1;
  });
  EXPECT_EQ(WEXITSTATUS(noTerminal), 0);
}

TEST(IsControllingTerminal, OnlyTheControllingTerminalsDevice) {
  PtyPair ours;
  PtyPair other;
  ASSERT_TRUE(ours.Ok() && other.Ok());
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  EXPECT_FALSE(IsControllingTerminal(pipeFds[0]));
  const int status = InChild([&] {
    const int fd = TakeAsControllingTerminal(ours.SlaveName());
    if (fd < 0) return 10;
    if (!IsControllingTerminal(fd)) return 11;
    if (!IsControllingTerminal(ours.slave())) return 12;  // another descriptor, same device
    if (IsControllingTerminal(other.slave())) return 13;
    if (IsControllingTerminal(pipeFds[1])) return 14;
    return 0;
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
}

TEST(WriteAll, WritesEverythingOrReportsTheError) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  EXPECT_TRUE(WriteAll(pipeFds[1], "hello"));
  EXPECT_EQ(PtyPair::ReadFrom(pipeFds[0], "hello"), "hello");
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
  EXPECT_FALSE(WriteAll(pipeFds[1], "x"));
}

// ---------------------------------------------------------------------------------------------
// TerminalRestoreBytes.

TEST(TerminalRestoreBytes, KeepsTheLastPairThatFits) {
  TerminalRestoreBytes bytes;
  EXPECT_EQ(bytes.Restore(), "");
  EXPECT_TRUE(bytes.Set("one", "two"));
  EXPECT_TRUE(bytes.Set("three", "four"));
  EXPECT_EQ(bytes.Restore(), "three");
  EXPECT_EQ(bytes.Resume(), "four");
  EXPECT_FALSE(bytes.Set(std::string(TerminalRestoreBytes::kCapacity + 1, 'x'), ""));
  EXPECT_EQ(bytes.Restore(), "three");
  EXPECT_TRUE(bytes.Set(std::string(TerminalRestoreBytes::kCapacity, 'x'), ""));
  EXPECT_EQ(bytes.Restore().size(), TerminalRestoreBytes::kCapacity);
}

// ---------------------------------------------------------------------------------------------
// Signals.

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

TEST(Signals, DivideErrorCallsTheHandler) {
  const int called = InChild([] {
    SignalTargets targets;
    targets.onDivideError = [] { ::_exit(42); };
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
    targets.onDivideError = [] { ::_exit(40); };  // must not be called for a sent signal
    static std::atomic<int> posted{0};
    targets.onSentDivideError = [] { posted.fetch_add(1); };
    if (!InstallSignalHandlers(targets)) return 11;
    ::kill(::getpid(), SIGFPE);
    if (posted.load() != 1) return 12;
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
}  // namespace renfold::host
