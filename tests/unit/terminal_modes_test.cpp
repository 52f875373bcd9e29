// The modes taken on the terminal: taken in order, given back in reverse order, for a stop or
// for good.
#include "console/host/linux/terminal_modes.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "console/host/linux/write_all.h"
#include "tests/unit/child_process.h"
#include "tests/unit/pty_pair.h"

namespace renfold::host::linux_host {
namespace {

using test::Canonical;
using test::PtyPair;
using test::WrittenSoFar;

termios RawFrom(termios mode) {
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  return mode;
}

TEST(TerminalModes, TakesInOrderAndGivesBackInReverseOrder) {
  PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  TerminalModes modes(pty.slave());
  const termios saved = pty.SlaveMode();
  ASSERT_TRUE(modes.TakeTermios(RawFrom(saved), saved));
  EXPECT_FALSE(Canonical(pty.slave()));
  ASSERT_TRUE(modes.TakeBytes("<take a>", "<undo a>"));
  const auto b = modes.TakeBytes({}, "<undo b>");
  ASSERT_TRUE(b);
  EXPECT_EQ(WrittenSoFar(pty), "<take a>");
  ASSERT_TRUE(modes.SetBytes(*b, "<take b2>", "<undo b2>"));
  EXPECT_EQ(WrittenSoFar(pty), "");  // prepared, not written

  modes.Suspend();
  EXPECT_TRUE(Canonical(pty.slave()));
  EXPECT_EQ(WrittenSoFar(pty), "<undo b2><undo a>");
  modes.Suspend();  // already given back
  EXPECT_EQ(WrittenSoFar(pty), "");
  EXPECT_TRUE(modes.Resume());
  EXPECT_FALSE(Canonical(pty.slave()));
  EXPECT_EQ(WrittenSoFar(pty), "<take a><take b2>");
  EXPECT_TRUE(modes.Resume());  // already taken
  EXPECT_EQ(WrittenSoFar(pty), "");

  modes.GiveBack();
  EXPECT_TRUE(Canonical(pty.slave()));
  EXPECT_EQ(WrittenSoFar(pty), "<undo b2><undo a>");
  // For good: nothing is taken again, and no new mode is taken.
  EXPECT_FALSE(modes.Resume());
  EXPECT_FALSE(modes.TakeBytes("<take c>", "<undo c>"));
  modes.End();
  EXPECT_EQ(WrittenSoFar(pty), "");
  EXPECT_TRUE(Canonical(pty.slave()));
}

TEST(TerminalModes, EndSettlesEachModeRightAfterItsUndo) {
  PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  TerminalModes modes(pty.slave());
  std::string seen;
  ASSERT_TRUE(modes.TakeBytes({}, "<undo a>", [&] { seen += "a:" + WrittenSoFar(pty) + ";"; }));
  ASSERT_TRUE(modes.TakeBytes({}, "<undo b>", [&] { seen += "b:" + WrittenSoFar(pty) + ";"; }));
  modes.Suspend();  // a stop settles nothing
  EXPECT_EQ(WrittenSoFar(pty), "<undo b><undo a>");
  EXPECT_TRUE(modes.Resume());
  EXPECT_EQ(seen, "");
  modes.End();
  EXPECT_EQ(seen, "b:<undo b>;a:<undo a>;");
  modes.End();
  EXPECT_EQ(seen, "b:<undo b>;a:<undo a>;");
}

// TCFLSH takes its argument by value, as the keyboard mode and the lights do: each take and
// each undo throws away the input queued then.
TEST(TerminalModes, IoctlModesCallTheirRequestWithTheirArgument) {
  PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  TerminalModes modes(pty.slave());
  const auto queued = [&] {
    int count = -1;
    ::ioctl(pty.slave(), FIONREAD, &count);
    return count;
  };
  const auto typeLine = [&] {
    ASSERT_TRUE(WriteAll(pty.master(), "ab\n"));
    ASSERT_EQ(pty.ReadUntil("ab\r\n"), "ab\r\n");  // the echo: the line is queued
    ASSERT_EQ(queued(), 3);
  };
  typeLine();
  const auto flush = modes.TakeIoctl(TCFLSH, TCIFLUSH, TCOFLUSH);
  ASSERT_TRUE(flush);
  EXPECT_EQ(queued(), 0);
  typeLine();
  modes.Suspend();  // the undo flushes output only
  EXPECT_EQ(queued(), 3);
  modes.SetIoctl(*flush, TCIFLUSH, TCIFLUSH);
  EXPECT_TRUE(modes.Resume());
  EXPECT_EQ(queued(), 0);
  typeLine();
  modes.GiveBack();
  EXPECT_EQ(queued(), 0);
}

TEST(TerminalModes, WithoutATerminalNothingIsTaken) {
  TerminalModes modes(-1);
  EXPECT_FALSE(modes.HasTerminal());
  EXPECT_FALSE(modes.TakeBytes("x", "y"));
  EXPECT_FALSE(modes.TakeIoctl(TCFLSH, TCIFLUSH, TCIFLUSH));
  EXPECT_FALSE(modes.Resume());
  modes.End();
}

TEST(TerminalModes, RefusesMoreModesThanItHolds) {
  PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  TerminalModes modes(pty.slave());
  for (std::size_t i = 0; i < TerminalModes::kMaxModes; ++i) {
    ASSERT_TRUE(modes.TakeBytes({}, std::to_string(i)));
  }
  EXPECT_FALSE(modes.TakeBytes("x", "y"));
  modes.GiveBack();
  // Given back last taken first.
  std::string reversed;
  for (std::size_t i = TerminalModes::kMaxModes; i-- > 0;) reversed += std::to_string(i);
  EXPECT_EQ(WrittenSoFar(pty), reversed);
}

}  // namespace
}  // namespace renfold::host::linux_host
