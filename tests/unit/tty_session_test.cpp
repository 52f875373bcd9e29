// The controlling-terminal session: raw mode, the controlling terminal, writes.
#include "console/host/linux/tty_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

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

  tty.Modes().End();
  const termios after = pty.SlaveMode();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
}

TEST(TtySession, ReentersRawModeOnlyWhileItIsWanted) {
  PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  TtySession tty(::dup(pty.slave()));
  EXPECT_FALSE(tty.Modes().Resume());  // not entered yet
  EXPECT_TRUE(Canonical(pty.slave()));

  ASSERT_TRUE(tty.EnterRawMode());
  tty.Modes().Suspend();
  EXPECT_TRUE(Canonical(pty.slave()));
  EXPECT_TRUE(tty.Modes().Resume());
  EXPECT_FALSE(Canonical(pty.slave()));

  tty.Modes().End();
  EXPECT_FALSE(tty.Modes().Resume());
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

// A hang-up of the terminal (the kernel's vhangup) leaves the device, and the terminal emulator
// on it, but the session's descriptor answers EIO: the modes are given back through a fresh open
// of the device. (A pseudo-terminal's own mode the kernel resets at the hang-up; what the program
// wrote to the emulator is undone by writing to it again.)
TEST(TtySession, AfterAHangUpTheModesAreGivenBackThroughTheDevice) {
  PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  {
    TtySession tty(::dup(pty.slave()));
    ASSERT_TRUE(tty.EnterRawMode());
    ASSERT_TRUE(tty.Modes().TakeBytes("\x1b[?25l", "\x1b[?25h").has_value());
    pty.ReadUntil("\x1b[?25l");
    if (::ioctl(pty.slave(), TIOCVHANGUP) != 0) {
      GTEST_SKIP() << "hanging up a terminal takes CAP_SYS_ADMIN";
    }
  }
  EXPECT_NE(pty.ReadUntil("\x1b[?25h").find("\x1b[?25h"), std::string::npos);
}

TEST(TtySession, CountsTheCompleteLinesTypedBeforeRawMode) {
  PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  WriteAll(pty.master(), "c:\\x\rab");            // one line ended by Enter, then a line begun
  ASSERT_EQ(pty.ReadUntil("ab"), "c:\\x\r\nab");  // the echo: the line discipline has them
  TtySession tty(::dup(pty.slave()));
  ASSERT_TRUE(tty.EnterRawMode());
  EXPECT_EQ(tty.QueuedAtRawMode(), 5U);  // "c:\x" and the line feed that Enter became
  EXPECT_EQ(PtyPair::ReadFrom(tty.fd(), "ab"), "c:\\x\nab");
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
  EXPECT_FALSE(tty.Modes().Resume());
  EXPECT_EQ(tty.Size(), std::nullopt);
  tty.Modes().End();
}

TEST(TtySession, OpensTheControllingTerminalOrIsHeadless) {
  PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  EXPECT_TRUE(Passed(RunChild([&]() -> std::string {
    CHILD_CHECK(TakeAsControllingTerminal(pty.SlaveName()) >= 0);
    TtySession tty;
    CHILD_CHECK(!tty.Headless());
    CHILD_CHECK(IsControllingTerminal(tty.fd()));
    CHILD_CHECK((::fcntl(tty.fd(), F_GETFD) & FD_CLOEXEC) != 0);
    WriteAll(tty.fd(), "via /dev/tty");
    return {};
  })));
  EXPECT_EQ(WrittenSoFar(pty), "via /dev/tty");

  EXPECT_TRUE(Passed(RunChild([]() -> std::string {
    ::setsid();  // a new session has no controlling terminal
    TtySession tty;
    CHILD_CHECK(tty.Headless());
    return {};
  })));
}

TEST(IsControllingTerminal, OnlyTheControllingTerminalsDevice) {
  PtyPair ours;
  PtyPair other;
  ASSERT_TRUE(ours.Ok() && other.Ok());
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  EXPECT_FALSE(IsControllingTerminal(pipeFds[0]));
  EXPECT_TRUE(Passed(RunChild([&]() -> std::string {
    const int fd = TakeAsControllingTerminal(ours.SlaveName());
    CHILD_CHECK(fd >= 0);
    CHILD_CHECK(IsControllingTerminal(fd));
    CHILD_CHECK(IsControllingTerminal(ours.slave()));  // another descriptor, same device
    CHILD_CHECK(!IsControllingTerminal(other.slave()));
    CHILD_CHECK(!IsControllingTerminal(pipeFds[1]));
    return {};
  })));
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
}

TEST(TtySession, TellsItsOwnTerminalFromOtherDescriptors) {
  PtyPair ours;
  PtyPair other;
  ASSERT_TRUE(ours.Ok() && other.Ok());
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  EXPECT_FALSE(TtySession(-1).IsThisTerminal(ours.slave()));  // headless: nothing is
  EXPECT_TRUE(Passed(RunChild([&]() -> std::string {
    const int fd = TakeAsControllingTerminal(ours.SlaveName());
    CHILD_CHECK(fd >= 0);
    const TtySession tty;
    CHILD_CHECK(tty.IsThisTerminal(fd));
    CHILD_CHECK(tty.IsThisTerminal(ours.slave()));  // another descriptor, same device
    CHILD_CHECK(tty.IsThisTerminal(tty.fd()));      // /dev/tty itself
    CHILD_CHECK(!tty.IsThisTerminal(other.slave()));
    CHILD_CHECK(!tty.IsThisTerminal(ours.master()));
    CHILD_CHECK(!tty.IsThisTerminal(pipeFds[1]));
    return {};
  })));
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

}  // namespace
}  // namespace renfold::host::linux_host
