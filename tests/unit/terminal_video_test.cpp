#include "console/host/linux/terminal_video.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "tests/unit/pty_pair.h"
#include "tests/unit/terminal_sequences.h"

namespace renfold::host::linux_host {
namespace {

using test::Cup;
using test::Sgr;

// ---------------------------------------------------------------------------------------------
// TerminalVideo on a pseudo-terminal.

class TerminalVideoTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pty.Ok()); }

  CursorQuery Query(std::optional<CellPos> answer) {
    return [this, answer] {
      ++queries;
      return answer;
    };
  }

  test::PtyPair pty{100, 30};
  int queries = 0;
};

TEST_F(TerminalVideoTest, StartSizeIsTheTerminalsAndHeadlessIsEightyByTwentyFive) {
  TtySession tty(::dup(pty.slave()));
  TerminalVideo video(tty, Query(std::nullopt), terminal::TerminalTraits{});
  EXPECT_EQ(video.StartSize(), (ScreenSize{100, 30}));
  EXPECT_EQ(video.Cells().Size(), (ScreenSize{100, 30}));

  TtySession headless(-1);
  TerminalVideo none(headless, Query(std::nullopt), terminal::TerminalTraits{});
  EXPECT_EQ(none.StartSize(), (ScreenSize{80, 25}));
}

TEST_F(TerminalVideoTest, StartCursorAsksOnceAndTakesNoAnswerAsTheBottomRow) {
  TtySession tty(::dup(pty.slave()));
  TerminalVideo silent(tty, Query(std::nullopt), terminal::TerminalTraits{});
  EXPECT_EQ(queries, 0);  // not asked before it is wanted
  EXPECT_EQ(silent.StartCursor(), (CellPos{30, 1}));
  EXPECT_EQ(silent.StartCursor(), (CellPos{30, 1}));
  EXPECT_EQ(queries, 1);

  TerminalVideo answered(tty, Query(CellPos{7, 9}), terminal::TerminalTraits{});
  EXPECT_EQ(answered.StartCursor(), (CellPos{7, 9}));
  EXPECT_EQ(queries, 2);

  TtySession headless(-1);
  TerminalVideo none(headless, Query(CellPos{7, 9}), terminal::TerminalTraits{});
  EXPECT_EQ(none.StartCursor(), (CellPos{25, 1}));
  EXPECT_EQ(queries, 2);
}

TEST_F(TerminalVideoTest, FlushWritesToTheTerminalAndKeepsTheScreenModesCurrent) {
  TtySession tty(::dup(pty.slave()));
  TerminalVideo video(tty, Query(std::nullopt), {false, false});
  video.WriteCells({2, 3}, "hello", 0x0C);
  tty.Modes().Suspend();  // nothing sent yet: nothing to give back
  EXPECT_TRUE(tty.Modes().Resume() == false);
  video.Flush();
  const std::string expected = "\x1b[?7l\x1b[?25l" + Cup(2, 3) + Sgr(0x0C) + "hello";
  EXPECT_EQ(pty.ReadUntil(expected), expected);
  // A stop gives the screen's modes back in reverse order, the continue takes them again.
  tty.Modes().Suspend();
  const std::string giveBack = "\x1b[0 q\x1b[?25h\x1b[0m\0337\x1b[r\0338" + Cup(2, 8) + "\x1b[?7h";
  EXPECT_EQ(pty.ReadUntil(giveBack), giveBack);
  EXPECT_TRUE(tty.Modes().Resume());
  const std::string takeAgain = "\x1b[?7l" + Cup(2, 8) + Sgr(0x0C) + "\x1b[?25l";
  EXPECT_EQ(pty.ReadUntil(takeAgain), takeAgain);
}

TEST_F(TerminalVideoTest, RestoreGivesBackEveryModeForGood) {
  TtySession tty(::dup(pty.slave()));
  ASSERT_TRUE(tty.EnterRawMode());
  TerminalVideo video(tty, Query(std::nullopt), terminal::TerminalTraits{});
  video.WriteCells({1, 1}, "x", 7);
  video.Flush();
  EXPECT_FALSE(pty.SlaveMode().c_lflag & ICANON);
  video.Restore();
  EXPECT_TRUE(pty.SlaveMode().c_lflag & ICANON);
  EXPECT_NE(pty.ReadUntil("\x1b[?7h").find("\x1b[0 q\x1b[?25h"), std::string::npos);
  // Given back for good: a later continue takes nothing again.
  EXPECT_FALSE(tty.Modes().Resume());
  EXPECT_TRUE(pty.SlaveMode().c_lflag & ICANON);
}

TEST_F(TerminalVideoTest, HeadlessKeepsTheCellCopy) {
  TtySession headless(-1);
  TerminalVideo video(headless, Query(std::nullopt), terminal::TerminalTraits{});
  video.WriteCells({4, 2}, "abc", 0x1E);
  video.Flush();
  video.Restore();
  EXPECT_EQ(video.Cells().RowText(4).substr(1, 3), "abc");
  EXPECT_EQ(video.Cells().At(4, 2).attribute, 0x1E);
}

}  // namespace
}  // namespace renfold::host::linux_host
