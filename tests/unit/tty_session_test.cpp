// The controlling-terminal session: raw mode, the controlling terminal, writes.
#include "console/host/linux/tty_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/unit/child_process.h"
#include "tests/unit/pty_pair.h"

namespace renfold::host::linux_host {
namespace {

using tests::Canonical;
using tests::InChild;
using tests::PtyPair;
using tests::TakeAsControllingTerminal;
using tests::WrittenSoFar;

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

TEST(TtySession, TellsItsOwnTerminalFromOtherDescriptors) {
  PtyPair ours;
  PtyPair other;
  ASSERT_TRUE(ours.Ok() && other.Ok());
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  EXPECT_FALSE(TtySession(-1).IsThisTerminal(ours.slave()));  // headless: nothing is
  const int status = InChild([&] {
    const int fd = TakeAsControllingTerminal(ours.SlaveName());
    if (fd < 0) return 10;
    const TtySession tty;
    if (!tty.IsThisTerminal(fd)) return 11;
    if (!tty.IsThisTerminal(ours.slave())) return 12;  // another descriptor, same device
    if (!tty.IsThisTerminal(tty.fd())) return 13;      // /dev/tty itself
    if (tty.IsThisTerminal(other.slave())) return 14;
    if (tty.IsThisTerminal(ours.master())) return 15;
    if (tty.IsThisTerminal(pipeFds[1])) return 16;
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

}  // namespace
}  // namespace renfold::host::linux_host
