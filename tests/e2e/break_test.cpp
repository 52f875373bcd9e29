// Ending the dialogue at a prompt with Ctrl-C or with the break key (SIGINT).
#include <gtest/gtest.h>

#include <csignal>
#include <tuple>

#include "dialogue_rows.h"
#include "program_support.h"
#include "pty_terminal.h"
#include "screen_expectation.h"

namespace renfold::test {
namespace {

constexpr int kPromptRow = kOldPathPromptRow;

struct BreakCase {
  const char* name;
  int movesBack;               // Left presses after typing C:\GAMES
  bool breakKey;               // SIGINT (the break key) instead of Ctrl-C
  std::string replyLeftShown;  // what of the reply stays in front of "*Break*"
};

const BreakCase kCases[] = {
    {"CtrlC", 0, false, "C:\\GAMES"},
    {"CtrlCWithTheCursorMovedBack", 2, false, "C:\\GAMES"},
    {"BreakKey", 0, true, "C:\\GAMES"},
    {"BreakKeyWithTheCursorMovedBack", 2, true, "C:\\GAM"},
};

void PrintTo(const BreakCase& breakCase, std::ostream* out) {
  *out << breakCase.name;
}

class BreakTest : public TerminalRunTest,
                  public testing::TestWithParam<std::tuple<std::string_view, BreakCase>> {
 protected:
  const BreakCase& Case() const { return std::get<1>(GetParam()); }

  void SetUp() override { StartProgram(std::get<0>(GetParam())); }
};

TEST_P(BreakTest, WritesBreakWaitsForAKeyAndEnds) {
  ASSERT_TRUE(WaitForPromptAt(terminal_, kPromptRow, kOldPathPrompt));
  terminal_.Type("C:\\GAMES");
  for (int k = 0; k < Case().movesBack; ++k) terminal_.Key(VTERM_KEY_LEFT);
  const int column = static_cast<int>(kOldPathPrompt.size()) + 1 + 8 - Case().movesBack;
  ASSERT_TRUE(terminal_.WaitForCursorAt({kPromptRow, column}));
  ASSERT_TRUE(terminal_.WaitForRow(kPromptRow, std::string(kOldPathPrompt) + "C:\\GAMES"));

  if (Case().breakKey) {
    terminal_.Signal(SIGINT);
  } else {
    terminal_.Char('c', VTERM_MOD_CTRL);
  }
  ASSERT_TRUE(terminal_.WaitForRow(kPromptRow + 1, kHitAnyKey));
  std::vector<ExpectedRow> rows = Join({BannerRows(), OldPathQuestionRows()});
  rows.back() = Row(
      {{std::string(kOldPathPrompt) + Case().replyLeftShown, kLightGreen}, {"*Break*", kPlain}});
  rows.push_back(Row(std::string(kHitAnyKey), kPlain));
  EXPECT_TRUE(RowsAre(terminal_, 1, rows, ColourMode::Ansi16, true));

  ASSERT_TRUE(PressKeyUntilExit(terminal_));
  EXPECT_EQ(terminal_.Exit(), ExitStatus::Code(0));
  // The key is not shown; the cursor stands at the start of the next row.
  EXPECT_TRUE(RowsAre(terminal_, 1, rows, ColourMode::Ansi16, true));
  EXPECT_EQ(terminal_.Cursor(), (Position{kPromptRow + 2, 1}));
  EXPECT_EQ(EntriesOf(dir_.Path() / "games"), std::vector<std::string>{"cards"});
}

INSTANTIATE_TEST_SUITE_P(Programs, BreakTest,
                         testing::Combine(testing::ValuesIn(kPrograms), testing::ValuesIn(kCases)),
                         ProgramAndCaseName());

class EarlyBreakTest : public TerminalRunTest, public testing::TestWithParam<std::string_view> {};

// The break key while the start still waits for a terminal that does not answer, before the
// console watches the keys: kept, and acted on at the first break poll.
TEST_P(EarlyBreakTest, TheBreakKeyDuringTheStartsWaitIsKept) {
  terminal_.AnswerNoQueries();
  StartProgram(GetParam());
  ASSERT_TRUE(
      terminal_.WaitFor([&] { return terminal_.Received().find("\x1b[6n") != std::string::npos; },
                        "the start's questions"));
  terminal_.Signal(SIGINT);
  ASSERT_TRUE(terminal_.WaitForText("*Break*"));
  ASSERT_TRUE(terminal_.WaitForText(kHitAnyKey));
  EXPECT_FALSE(terminal_.ScreenContains(kOldPathPrompt)) << terminal_.Dump();
  ASSERT_TRUE(PressKeyUntilExit(terminal_));
  EXPECT_EQ(terminal_.Exit(), ExitStatus::Code(0));
  EXPECT_TRUE(TerminalGivenBack(terminal_));
}

INSTANTIATE_TEST_SUITE_P(Programs, EarlyBreakTest, testing::ValuesIn(kPrograms),
                         [](const auto& test) { return ProgramLabel(test.param); });

}  // namespace
}  // namespace renfold::test
