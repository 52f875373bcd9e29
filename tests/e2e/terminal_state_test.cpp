// What the program leaves of the terminal: the modes, the cursor, the scroll region, autowrap
// and colours after every way of ending; and a start on the bottom row.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <tuple>

#include "dialogue_rows.h"
#include "program_support.h"
#include "pty_terminal.h"
#include "screen_expectation.h"

namespace renfold::test {
namespace {

enum class EndKind { Rename, Break, Terminate };

std::string EndName(EndKind kind) {
  switch (kind) {
    case EndKind::Rename:
      return "Rename";
    case EndKind::Break:
      return "Break";
    case EndKind::Terminate:
      return "Terminate";
  }
  return "";
}
void PrintTo(EndKind kind, std::ostream* out) {
  *out << EndName(kind);
}

std::string Numbered(const char* prefix, int number) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%02d", prefix, number);
  return text;
}

// Rows 1-24 hold earlier output and the cursor stands on the bottom row, as after a command
// typed at the shell's prompt on a full screen; row 25 has a text far to the right.
void FillScreenAboveTheBottomRow(PtyTerminal& terminal) {
  for (int row = 1; row <= 24; ++row) terminal.Feed(Numbered("history ", row) + "\r\n");
  terminal.Feed("\x1b[25;40Hbottom\x1b[25;1H");
}

class TerminalStateTest : public TerminalRunTest,
                          public testing::TestWithParam<std::tuple<std::string_view, EndKind>> {
 protected:
  std::string_view Program() const { return std::get<0>(GetParam()); }
  EndKind End() const { return std::get<1>(GetParam()); }

  void SetUp() override {
    FillScreenAboveTheBottomRow(terminal_);
    StartProgram(Program(), End() == EndKind::Rename ? std::vector<std::string>{"c:\\games\\cards"}
                                                     : std::vector<std::string>{});
  }

  void RunToTheEnd() {
    switch (End()) {
      case EndKind::Rename:
        ASSERT_TRUE(WaitForPrompt(terminal_, kConfirmOld));
        Answer(terminal_, "y");
        ASSERT_TRUE(WaitForPrompt(terminal_, kNewPathPrompt));
        Answer(terminal_, "c:\\games\\solitaire");
        ASSERT_TRUE(WaitForPrompt(terminal_, kConfirmFinal));
        Answer(terminal_, "y");
        ASSERT_TRUE(terminal_.WaitForExit());
        EXPECT_EQ(terminal_.Exit(), ExitStatus::Code(0));
        break;
      case EndKind::Break:
        ASSERT_TRUE(WaitForPrompt(terminal_, kOldPathPrompt));
        terminal_.Char('c', VTERM_MOD_CTRL);
        ASSERT_TRUE(terminal_.WaitForText(kHitAnyKey));
        ASSERT_TRUE(PressKeyUntilExit(terminal_));
        EXPECT_EQ(terminal_.Exit(), ExitStatus::Code(0));
        break;
      case EndKind::Terminate:
        ASSERT_TRUE(WaitForPrompt(terminal_, kOldPathPrompt));
        terminal_.Signal(SIGTERM);
        ASSERT_TRUE(terminal_.WaitForExit());
        EXPECT_EQ(terminal_.Exit(), ExitStatus::Signal(SIGTERM));
        break;
    }
  }
};

TEST_P(TerminalStateTest, EveryEndGivesTheTerminalBack) {
  ASSERT_NO_FATAL_FAILURE(RunToTheEnd());
  // The prompts' cursor had the colour of the text under it: yellow for the confirmation,
  // light green for the old path.
  const std::string colour = End() == EndKind::Rename ? "#ffff55" : "#55ff55";
  EXPECT_NE(terminal_.Received().find("\x1b]12;" + colour + "\x1b\\"), std::string::npos)
      << terminal_.Dump();
  EXPECT_TRUE(TerminalGivenBack(terminal_));
}

INSTANTIATE_TEST_SUITE_P(Programs, TerminalStateTest,
                         testing::Combine(testing::ValuesIn(kPrograms),
                                          testing::Values(EndKind::Rename, EndKind::Break,
                                                          EndKind::Terminate)),
                         [](const auto& test) {
                           return ProgramLabel(std::get<0>(test.param)) + "_" +
                                  EndName(std::get<1>(test.param));
                         });

class BottomRowStartTest : public TerminalRunTest,
                           public testing::TestWithParam<std::string_view> {};

// Started on the bottom row, the program scrolls the rows above it and never touches that row.
TEST_P(BottomRowStartTest, PrintsAboveTheBottomRowAndScrollsOnlyTheRowsAboveIt) {
  FillScreenAboveTheBottomRow(terminal_);
  StartProgram(GetParam(), {"c:\\games\\cards"});
  const std::string_view prompt = kConfirmOld;
  ASSERT_TRUE(WaitForPromptAt(terminal_, 24, prompt));

  // One scroll before the banner and one for each of the four line ends that follow.
  std::vector<ExpectedRow> rows;
  for (int history = 6; history <= 24; ++history) {
    rows.push_back(Row(Numbered("history ", history), kPlain));
  }
  rows = Join(
      {rows,
       BannerRows(),
       {EmptyRow(), Row("The directory you have chosen to rename is `C:\\GAMES\\CARDS'", kYellow),
        Row(std::string(prompt), kYellow),
        Row({{std::string(39, ' '), kPlain}, {"bottom", kPlain}})}});
  EXPECT_TRUE(RowsAre(terminal_, 1, rows, ColourMode::Ansi16));

  terminal_.Signal(SIGTERM);
  EXPECT_TRUE(terminal_.WaitForExit());
}

INSTANTIATE_TEST_SUITE_P(Programs, BottomRowStartTest, testing::ValuesIn(kPrograms),
                         [](const auto& test) { return ProgramLabel(test.param); });

}  // namespace
}  // namespace renfold::test
