// The window resized while a prompt waits: the program draws its screen again from its own copy,
// within the new size (the screen it draws keeps the size it had at start).
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "dialogue_rows.h"
#include "program_support.h"
#include "pty_terminal.h"
#include "screen_expectation.h"

namespace renfold::test {
namespace {

constexpr int kPromptRow = kOldPathPromptRow;
const std::string kPromptShown(kOldPathPrompt);
constexpr int kReplyColumn = static_cast<int>(kOldPathPrompt.size()) + 1;

class ResizeTest : public TerminalRunTest, public testing::TestWithParam<std::string_view> {
 protected:
  // At the old-path prompt with C:\ typed.
  void ReachThePrompt() {
    StartProgram(GetParam());
    ASSERT_TRUE(WaitForPromptAt(terminal_, kPromptRow, kOldPathPrompt));
    terminal_.Type("C:\\");
    ASSERT_TRUE(terminal_.WaitForCursorAt({kPromptRow, kReplyColumn + 3}));
  }

  // The whole dialogue so far, with this reply, in an 80 by 25 terminal; then Ctrl-C ends it.
  void ShownInFullThenBreak(const std::string& reply) {
    ASSERT_TRUE(terminal_.WaitFor(
        [&] {
          return terminal_.RowText(4).starts_with(
                     "Enter the complete path of the directory you wish to rename.") &&
                 terminal_.RowText(kPromptRow).starts_with(kPromptShown + reply);
        },
        "the whole dialogue drawn again"))
        << terminal_.Dump();
    EXPECT_TRUE(RowsAre(terminal_, 1, Join({BannerRows(), OldPathQuestionRows(reply)}),
                        ColourMode::Ansi16, true));
    terminal_.Char('c', VTERM_MOD_CTRL);
    ASSERT_TRUE(terminal_.WaitForRow(kPromptRow + 1, kHitAnyKey));
    ASSERT_TRUE(PressKeyUntilExit(terminal_));
    EXPECT_EQ(terminal_.Exit(), ExitStatus::Code(0));
  }
};

// Narrower: the columns beyond the terminal are lost to it, and come back from the program's copy
// once the terminal is wide again.
TEST_P(ResizeTest, NarrowerThenWideAgain) {
  ASSERT_NO_FATAL_FAILURE(ReachThePrompt());
  terminal_.Resize(20, 40);
  ASSERT_TRUE(terminal_.WaitForRow(4, "Enter the complete path of the directory"));
  terminal_.Resize(25, 80);
  terminal_.Type("x");
  ASSERT_NO_FATAL_FAILURE(ShownInFullThenBreak("C:\\x"));
}

// Fewer rows than the prompt's: the terminal shows the rows up to the prompt's (as the terminal
// itself keeps its cursor's row in view), and what is typed shows there. Tall again, the whole
// screen is in its place.
TEST_P(ResizeTest, FewerRowsThenTallAgain) {
  ASSERT_NO_FATAL_FAILURE(ReachThePrompt());
  terminal_.Resize(4, 80);
  terminal_.Type("y");
  ASSERT_TRUE(terminal_.WaitForCursorAt({4, kReplyColumn + 4}));
  EXPECT_TRUE(RowsAre(terminal_, 1, OldPathQuestionRows("C:\\y"), ColourMode::Ansi16));
  terminal_.Resize(25, 80);
  ASSERT_NO_FATAL_FAILURE(ShownInFullThenBreak("C:\\y"));
}

INSTANTIATE_TEST_SUITE_P(Programs, ResizeTest, testing::ValuesIn(kPrograms),
                         [](const auto& test) { return ProgramLabel(test.param); });

// What the shell showed above the program: it started on the row after them.
const std::vector<std::string> kShellRows = {
    "$ cd ~/games",          "$ ls -l",         "total 8",
    "drwxr-xr-x 2 cards",    "drwxr-xr-x 2 go", "$ echo started in mid-screen",
    "started in mid-screen", "$ date",          "Mon Jan  5 10:00:00 UTC 2026"};
constexpr int kStartRow = 10;
constexpr int kMidPromptRow = kStartRow + kOldPathPromptRow - 1;

// A start in mid-screen below the shell's rows: a resize draws the program's rows again and
// leaves the shell's as the terminal keeps them; the cells read as they did before.
class MidScreenResizeTest : public TerminalRunTest,
                            public testing::TestWithParam<std::string_view> {
 protected:
  // At the old-path prompt with C:\ typed, below the shell's rows.
  void ReachThePrompt() {
    terminal_.KeepScrollback();
    for (const std::string& row : kShellRows) terminal_.Feed(row + "\r\n");
    StartProgram(GetParam());
    ASSERT_TRUE(WaitForPromptAt(terminal_, kMidPromptRow, kOldPathPrompt));
    terminal_.Type("C:\\");
    ASSERT_TRUE(terminal_.WaitForCursorAt({kMidPromptRow, kReplyColumn + 3}));
    ASSERT_TRUE(RowsAre(terminal_, kStartRow, Join({BannerRows(), OldPathQuestionRows("C:\\")}),
                        ColourMode::Ansi16, true));
  }

  // The shell's rows as the test wrote them, from this row of the terminal on.
  testing::AssertionResult ShellRowsFrom(int row, std::size_t first = 0) {
    for (std::size_t k = first; k < kShellRows.size(); ++k, ++row) {
      if (terminal_.RowText(row) != kShellRows[k]) {
        return testing::AssertionFailure()
               << "row " << row << " is not the shell's \"" << kShellRows[k] << "\"\n"
               << terminal_.Dump();
      }
    }
    return testing::AssertionSuccess();
  }

  // A resize, and a key the program has surely read after it (Ins switches the cursor's shape),
  // so that whatever the resize drew has arrived.
  void ResizeAndSettle(int rows, int columns) {
    terminal_.Resize(rows, columns);
    const std::size_t shapes = terminal_.CursorShapes().size();
    terminal_.Key(VTERM_KEY_INS);
    ASSERT_TRUE(terminal_.WaitFor([&] { return terminal_.CursorShapes().size() > shapes; },
                                  "the cursor's new shape"));
  }

  void BreakAndEnd() {
    terminal_.Char('c', VTERM_MOD_CTRL);
    ASSERT_TRUE(terminal_.WaitForText(kHitAnyKey));
    ASSERT_TRUE(PressKeyUntilExit(terminal_));
    EXPECT_EQ(terminal_.Exit(), ExitStatus::Code(0));
  }
};

// Wider, narrower and back: nothing of the shell's is lost, and the cells beside the program's
// text keep the terminal's own colours (on a light background they stay light).
TEST_P(MidScreenResizeTest, WiderAndNarrowerKeepEveryCellAsItWas) {
  ASSERT_NO_FATAL_FAILURE(ReachThePrompt());
  const std::vector<std::string> before = CellsOf(terminal_, 1, 25, 80);
  const std::vector<std::string> narrow = CellsOf(terminal_, 1, 25, 60);
  ASSERT_NO_FATAL_FAILURE(ResizeAndSettle(25, 100));
  EXPECT_TRUE(SameCells(before, CellsOf(terminal_, 1, 25, 80), 1, terminal_));
  EXPECT_EQ(terminal_.Background(kStartRow, 100), CellColour::Default());
  ASSERT_NO_FATAL_FAILURE(ResizeAndSettle(25, 60));
  EXPECT_TRUE(SameCells(narrow, CellsOf(terminal_, 1, 25, 60), 1, terminal_));
  EXPECT_TRUE(ShellRowsFrom(1));
  ASSERT_NO_FATAL_FAILURE(ResizeAndSettle(25, 80));
  EXPECT_TRUE(SameCells(before, CellsOf(terminal_, 1, 25, 80), 1, terminal_));
  ASSERT_NO_FATAL_FAILURE(BreakAndEnd());
}

// Fewer rows than the prompt's: the terminal keeps its cursor's row in view and so does the
// program; the shell's rows that stay in view are left, and typing shows at the prompt. Tall
// again (the terminal brings back the rows it moved out of view), every row is in its place.
TEST_P(MidScreenResizeTest, ShorterShowsTheRowsUpToThePromptAndTallAgainAllOfThem) {
  ASSERT_NO_FATAL_FAILURE(ReachThePrompt());
  const std::vector<std::string> before = CellsOf(terminal_, 1, kMidPromptRow - 1, 80);
  constexpr int kRows = 13;
  constexpr int kHidden = kMidPromptRow - kRows;  // rows moved out of view at the top
  terminal_.Resize(kRows, 80);
  terminal_.Type("x");
  ASSERT_TRUE(terminal_.WaitForCursorAt({kRows, kReplyColumn + 4}));
  EXPECT_TRUE(ShellRowsFrom(1, kHidden));
  EXPECT_TRUE(RowsAre(terminal_, kStartRow - kHidden,
                      Join({BannerRows(), OldPathQuestionRows("C:\\x")}), ColourMode::Ansi16));

  terminal_.Resize(25, 80);
  ASSERT_TRUE(terminal_.WaitFor(
      [&] {
        return terminal_.Cursor() == Position{kMidPromptRow, kReplyColumn + 4};
      },
      "the prompt in its place again"));
  ASSERT_NO_FATAL_FAILURE(ResizeAndSettle(25, 80));
  EXPECT_TRUE(SameCells(before, CellsOf(terminal_, 1, kMidPromptRow - 1, 80), 1, terminal_));
  EXPECT_TRUE(RowsAre(terminal_, kMidPromptRow, {Row(kPromptShown + "C:\\x", kLightGreen)},
                      ColourMode::Ansi16, true));
  ASSERT_NO_FATAL_FAILURE(BreakAndEnd());
}

INSTANTIATE_TEST_SUITE_P(Programs, MidScreenResizeTest, testing::ValuesIn(kPrograms),
                         [](const auto& test) { return ProgramLabel(test.param); });

}  // namespace
}  // namespace renfold::test
