// The window resized while a prompt waits: the program draws its screen again from its own copy,
// within the new size (the screen it draws keeps the size it had at start).
#include <gtest/gtest.h>

#include <string>
#include <string_view>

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

}  // namespace
}  // namespace renfold::test
