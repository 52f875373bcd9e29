// A terminal with fewer rows than the PC screen (VS Code's panel, a small tmux pane): the screen
// stays 25 rows, and the terminal shows the rows up to the output position, as many as it has.
// Every prompt is in view with the cursor on it; nothing lands outside the shown rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "dialogue_rows.h"
#include "program_support.h"
#include "pty_terminal.h"
#include "screen_expectation.h"

namespace renfold::test {
namespace {

struct HeightCase {
  const char* name;
  int rows;
};
void PrintTo(const HeightCase& height, std::ostream* out) {
  *out << height.name;
}

const HeightCase kHeights[] = {{"Rows13", 13}, {"Rows15", 15}, {"Rows20", 20}};

// One question of the run: the prompt, the reply typed there, and the rows printed after it up
// to the next prompt (or the end).
struct Question {
  std::string_view prompt;
  int colour;
  std::string reply;
  std::vector<ExpectedRow> after;
};

const std::string kChosen = "The directory you have chosen to rename is `C:\\GAMES\\CARDS'";

// The old path, a "no" to it, the old path again, the new path and the final "yes": 23 rows, more
// than any of the terminals has.
std::vector<Question> TheQuestions() {
  return {
      {kOldPathPrompt, kLightGreen, "c:\\games\\cards", {EmptyRow(), Row(kChosen, kYellow)}},
      {kConfirmOld,
       kYellow,
       "n",
       {EmptyRow(),
        Row("Enter the complete path of the directory you wish to rename.", kLightGreen),
        Row("For example: `C:\\GAMES\\CARDS' (without quotation marks)", kLightGreen)}},
      {kOldPathPrompt, kLightGreen, "c:\\games\\cards", {EmptyRow(), Row(kChosen, kYellow)}},
      {kConfirmOld,
       kYellow,
       "y",
       {EmptyRow(), Row("Enter the complete path of the new directory.", kCyan),
        Row("For example: `C:\\GAMES\\SOLITAIRE' (without quotation marks).", kCyan)}},
      {kNewPathPrompt,
       kCyan,
       "c:\\games\\solitaire",
       {Row("C:\\GAMES\\CARDS will be renamed to C:\\GAMES\\SOLITAIRE", kLightRed)}},
      {kConfirmFinal,
       kLightRed,
       "y",
       {Row("C:\\GAMES\\CARDS renamed C:\\GAMES\\SOLITAIRE", kMagenta)}},
  };
}

class ShortTerminalTest : public TerminalRunTest,
                          public testing::TestWithParam<std::tuple<std::string_view, HeightCase>> {
 protected:
  ShortTerminalTest() : TerminalRunTest(Height(), 80) {}
  static int Height() { return std::get<1>(GetParam()).rows; }

  // The screen's rows so far, from row 1; the last is the prompt waiting for its reply.
  std::vector<ExpectedRow> screen_ = Join({BannerRows(), OldPathQuestionRows()});

  // The screen's row shown on the terminal's first row when the output position is on `row`.
  static int ViewTop(int row) { return std::max(1, row - Height() + 1); }

  // The terminal shows the screen's rows up to `row` (the output position's), as many as it has,
  // and nothing below them.
  testing::AssertionResult ShowsTheRowsUpTo(int row) {
    const int top = ViewTop(row);
    const int last = std::min(row, static_cast<int>(screen_.size()));
    const std::vector<ExpectedRow> shown(screen_.begin() + (top - 1), screen_.begin() + last);
    return RowsAre(terminal_, 1, shown, ColourMode::Ansi16, true);
  }

  // Waits at the prompt of the screen's last row, checks what is shown and answers.
  void AnswerAt(const Question& question) {
    const int row = static_cast<int>(screen_.size());
    ASSERT_TRUE(WaitForPromptAt(terminal_, row - ViewTop(row) + 1, question.prompt))
        << "the prompt of the screen's row " << row;
    EXPECT_TRUE(ShowsTheRowsUpTo(row));
    Answer(terminal_, question.reply);
    screen_.back() = Row(std::string(question.prompt) + question.reply, question.colour);
    screen_.insert(screen_.end(), question.after.begin(), question.after.end());
  }

  void NextPromptRow(std::string_view prompt, int colour) {
    screen_.push_back(Row(std::string(prompt), colour));
  }

  // Answers the first questions, then breaks at the next prompt with a reply typed.
  void BreakAfter(std::size_t answered);
};

TEST_P(ShortTerminalTest, EveryPromptAndTheResultAreShown) {
  StartProgram(std::get<0>(GetParam()));
  const std::vector<Question> run = TheQuestions();
  for (std::size_t k = 0; k < run.size(); ++k) {
    ASSERT_NO_FATAL_FAILURE(AnswerAt(run[k]));
    if (k + 1 < run.size()) NextPromptRow(run[k + 1].prompt, run[k + 1].colour);
  }
  ASSERT_TRUE(terminal_.WaitForExit());
  EXPECT_EQ(terminal_.Exit(), ExitStatus::Code(0));
  // The output position is on the row below the result.
  const int end = static_cast<int>(screen_.size()) + 1;
  EXPECT_TRUE(ShowsTheRowsUpTo(end));
  EXPECT_EQ(terminal_.Cursor(), (Position{end - ViewTop(end) + 1, 1}));
  EXPECT_EQ(EntriesOf(dir_.Path() / "games"), std::vector<std::string>{"SOLITAIR.E"});
}

// The break texts follow the reply on the prompt's row, in view, and the next row shows the
// wait for a key (the terminal scrolls when the prompt is on its last row).
void ShortTerminalTest::BreakAfter(std::size_t answered) {
  StartProgram(std::get<0>(GetParam()));
  const std::vector<Question> run = TheQuestions();
  for (std::size_t k = 0; k < answered; ++k) {
    ASSERT_NO_FATAL_FAILURE(AnswerAt(run[k]));
    NextPromptRow(run[k + 1].prompt, run[k + 1].colour);
  }
  const int row = static_cast<int>(screen_.size());
  const int shown = row - ViewTop(row) + 1;
  ASSERT_TRUE(WaitForPromptAt(terminal_, shown, run[answered].prompt));
  terminal_.Type("c:\\x");
  terminal_.Char('c', VTERM_MOD_CTRL);
  const int breakRow = std::min(shown, Height() - 1);
  ASSERT_TRUE(terminal_.WaitForRow(breakRow + 1, kHitAnyKey));
  EXPECT_EQ(terminal_.RowText(breakRow), std::string(run[answered].prompt) + "c:\\x*Break*");
  EXPECT_TRUE(RowsAre(terminal_, breakRow - 1, {screen_[screen_.size() - 2]}, ColourMode::Ansi16));
  ASSERT_TRUE(PressKeyUntilExit(terminal_));
  EXPECT_EQ(terminal_.Exit(), ExitStatus::Code(0));
}

// Row 13 of the screen, within the first rows shown.
TEST_P(ShortTerminalTest, TheBreakTextsFollowTheReplyAtTheSecondOldPathPrompt) {
  BreakAfter(2);
}

// Row 20 of the screen, after the view has moved.
TEST_P(ShortTerminalTest, TheBreakTextsFollowTheReplyAtTheNewPathPrompt) {
  BreakAfter(4);
}

INSTANTIATE_TEST_SUITE_P(Programs, ShortTerminalTest,
                         testing::Combine(testing::ValuesIn(kPrograms),
                                          testing::ValuesIn(kHeights)),
                         ProgramAndCaseName());

}  // namespace
}  // namespace renfold::test
