#include "console/host/linux/terminal_video.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <utility>

#include "tests/unit/pty_pair.h"
#include "tests/unit/terminal_sequences.h"

namespace renfold::host::linux_host {
namespace {

using terminal::TerminalScreen;
using terminal::TerminalTraits;
using test::Cup;
using test::Sgr;

// ---------------------------------------------------------------------------------------------
// The text screen linked to a pseudo-terminal.

class TerminalVideoTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pty.Ok()); }

  CursorQuery Query(std::optional<CellPos> answer) {
    return [this, answer] {
      ++queries;
      return answer;
    };
  }

  // A 16-colour, ASCII screen on the terminal, linked as the program links it.
  static TerminalScreen Screen(TtySession& tty, CursorQuery query,
                               Drawing drawing = Drawing::OnTerminal) {
    return TerminalScreen(TerminalSizeAtStart(tty), TerminalTraits{},
                          TerminalLinkOf(tty, std::move(query), drawing));
  }

  test::PtyPair pty{100, 30};
  int queries = 0;
};

TEST_F(TerminalVideoTest, StartSizeIsTheTerminalsAndHeadlessIsEightyByTwentyFive) {
  TtySession tty(::dup(pty.slave()));
  TerminalScreen video = Screen(tty, Query(std::nullopt));
  EXPECT_EQ(video.StartSize(), (ScreenSize{100, 30}));
  EXPECT_EQ(video.Cells().Size(), (ScreenSize{80, 30}));  // no wider than a PC's screen

  TtySession headless(-1);
  TerminalScreen none = Screen(headless, Query(std::nullopt));
  EXPECT_EQ(none.StartSize(), (ScreenSize{80, 25}));
}

TEST_F(TerminalVideoTest, StartCursorAsksOnceAndTakesNoAnswerAsTheBottomRow) {
  TtySession tty(::dup(pty.slave()));
  TerminalScreen silent = Screen(tty, Query(std::nullopt));
  EXPECT_EQ(queries, 0);  // not asked before it is wanted
  EXPECT_EQ(silent.StartCursor(), (CellPos{30, 1}));
  EXPECT_EQ(silent.StartCursor(), (CellPos{30, 1}));
  EXPECT_EQ(queries, 1);

  TerminalScreen answered = Screen(tty, Query(CellPos{7, 9}));
  EXPECT_EQ(answered.StartCursor(), (CellPos{7, 9}));
  EXPECT_EQ(queries, 2);

  TtySession headless(-1);
  TerminalScreen none = Screen(headless, Query(CellPos{7, 9}));
  EXPECT_EQ(none.StartCursor(), (CellPos{25, 1}));
  EXPECT_EQ(queries, 2);
}

TEST_F(TerminalVideoTest, FlushWritesToTheTerminalAndKeepsTheScreenModesCurrent) {
  TtySession tty(::dup(pty.slave()));
  TerminalScreen video = Screen(tty, Query(std::nullopt));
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

// The cursor colour is one of the screen's modes: a stop gives it back, the continue sets it.
TEST_F(TerminalVideoTest, TheCursorColourIsAModeOfItsOwn) {
  TtySession tty(::dup(pty.slave()));
  TerminalScreen video = Screen(tty, Query(std::nullopt));
  video.SetCursorColourAtStart("rgb:ffff/ffff/ffff");
  video.WriteCells({2, 3}, "a", 0x0E);
  video.PlaceCursor({2, 3});
  video.ShowCursor(CursorShape::Underline);
  video.Flush();
  EXPECT_NE(pty.ReadUntil("\x1b]12;#ffff55\x1b\\").find("\x1b]12;#ffff55\x1b\\"),
            std::string::npos);
  tty.Modes().Suspend();
  const std::string giveBack = "\x1b]12;rgb:ffff/ffff/ffff\x1b\\\x1b[0 q\x1b[?25h";
  EXPECT_NE(pty.ReadUntil(giveBack).find(giveBack), std::string::npos);
  EXPECT_TRUE(tty.Modes().Resume());
  const std::string takeAgain = "\x1b[3 q\x1b[?25h\x1b]12;#ffff55\x1b\\";
  EXPECT_NE(pty.ReadUntil(takeAgain).find(takeAgain), std::string::npos);
}

TEST_F(TerminalVideoTest, RestoreGivesBackEveryModeForGood) {
  TtySession tty(::dup(pty.slave()));
  ASSERT_TRUE(tty.EnterRawMode());
  TerminalScreen video = Screen(tty, Query(std::nullopt));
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

TEST_F(TerminalVideoTest, HeadlessOrDrawingNowhereKeepsTheCellCopy) {
  TtySession headless(-1);
  TtySession tty(::dup(pty.slave()));
  TerminalScreen none = Screen(headless, Query(std::nullopt));
  TerminalScreen nowhere = Screen(tty, Query(CellPos{7, 9}), Drawing::Nowhere);
  for (TerminalScreen* video : {&none, &nowhere}) {
    video->WriteCells({4, 2}, "abc", 0x1E);
    video->Flush();
    video->Restore();
    EXPECT_EQ(video->Cells().RowText(4).substr(1, 3), "abc");
    EXPECT_EQ(video->Cells().At(4, 2).attribute, 0x1E);
  }
  EXPECT_EQ(nowhere.StartCursor(), (CellPos{30, 1}));  // not asked
  EXPECT_EQ(queries, 0);
  ASSERT_EQ(::write(pty.slave(), "end", 3), 3);
  EXPECT_EQ(pty.ReadUntil("end"), "end");  // nothing else was written
}

}  // namespace
}  // namespace renfold::host::linux_host
