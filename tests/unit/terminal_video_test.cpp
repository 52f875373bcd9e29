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

using terminal::TerminalRestoreBytes;
using terminal::TerminalScreen;
using terminal::TerminalTraits;
using tests::Cup;
using tests::Sgr;

// ---------------------------------------------------------------------------------------------
// The text screen linked to a pseudo-terminal.

class TerminalVideoTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pty.Ok()); }

  // A 16-colour, ASCII screen on the terminal, as the program links it.
  TerminalScreen Screen(TtySession& tty, CursorQuery query, TerminalTraits traits = {}) {
    return TerminalScreen(TerminalSizeAtStart(tty), traits,
                          TerminalLinkOf(tty, signalBytes, std::move(query)));
  }

  CursorQuery Query(std::optional<CellPos> answer) {
    return [this, answer] {
      ++queries;
      return answer;
    };
  }

  tests::PtyPair pty{100, 30};
  TerminalRestoreBytes signalBytes;
  int queries = 0;
};

TEST_F(TerminalVideoTest, StartSizeIsTheTerminalsAndHeadlessIsEightyByTwentyFive) {
  TtySession tty(::dup(pty.slave()));
  TerminalScreen video = Screen(tty, Query(std::nullopt));
  EXPECT_EQ(video.StartSize(), (ScreenSize{100, 30}));
  EXPECT_EQ(video.Cells().Size(), (ScreenSize{100, 30}));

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

TEST_F(TerminalVideoTest, FlushWritesToTheTerminalAndUpdatesTheSignalBytes) {
  TtySession tty(::dup(pty.slave()));
  TerminalScreen video = Screen(tty, Query(std::nullopt));
  video.WriteCells({2, 3}, "hello", 0x0C);
  EXPECT_EQ(signalBytes.Restore(), "");  // nothing sent yet
  video.Flush();
  const std::string expected = "\x1b[?7l\x1b[?25l" + Cup(2, 3) + Sgr(0x0C) + "hello";
  EXPECT_EQ(pty.ReadUntil(expected), expected);
  EXPECT_EQ(signalBytes.Restore(),
            "\x1b[0m\0337\x1b[r\0338" + Cup(2, 8) + "\x1b[?7h\x1b[0 q\x1b[?25h");
  EXPECT_EQ(signalBytes.Resume(), "\x1b[?7l" + Sgr(0x0C) + Cup(2, 8) + "\x1b[?25l");
}

TEST_F(TerminalVideoTest, RestoreGivesBackTheInputModeAndClearsTheSignalBytes) {
  TtySession tty(::dup(pty.slave()));
  ASSERT_TRUE(tty.EnterRawMode());
  TerminalScreen video = Screen(tty, Query(std::nullopt));
  video.WriteCells({1, 1}, "x", 7);
  video.Flush();
  EXPECT_FALSE(pty.SlaveMode().c_lflag & ICANON);
  video.Restore();
  EXPECT_TRUE(pty.SlaveMode().c_lflag & ICANON);
  EXPECT_EQ(signalBytes.Restore(), "");
  EXPECT_EQ(signalBytes.Resume(), "");
  EXPECT_NE(pty.ReadUntil("\x1b[?25h").find("\x1b[0 q\x1b[?25h"), std::string::npos);
}

TEST_F(TerminalVideoTest, HeadlessKeepsTheCellCopy) {
  TtySession headless(-1);
  TerminalScreen video = Screen(headless, Query(std::nullopt));
  video.WriteCells({4, 2}, "abc", 0x1E);
  video.Flush();
  video.Restore();
  EXPECT_EQ(video.Cells().RowText(4).substr(1, 3), "abc");
  EXPECT_EQ(video.Cells().At(4, 2).attribute, 0x1E);
}

}  // namespace
}  // namespace renfold::host::linux_host
