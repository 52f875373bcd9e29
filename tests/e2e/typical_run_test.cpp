// The whole dialogue of a successful rename, checked on the screen cell by cell.
#include <gtest/gtest.h>

#include <tuple>

#include "dialogue_rows.h"
#include "pc_palette.h"
#include "program_support.h"
#include "pty_terminal.h"
#include "screen_expectation.h"

namespace renfold::test {
namespace {

std::vector<ExpectedRow> Banner() {
  return {Row("RENFOLD Directory Renaming Utility - Version 1.1", kLightBlue),
          AnyTextRow(kLightBlue)};
}

std::vector<ExpectedRow> UpToOldPathConfirmation() {
  std::vector<ExpectedRow> rows = Banner();
  rows.push_back(EmptyRow());
  rows.push_back(Row("The directory you have chosen to rename is `C:\\GAMES\\CARDS'", kYellow));
  rows.push_back(Row(std::string(kConfirmOld), kYellow));
  return rows;
}

std::vector<ExpectedRow> UpToNewPathPrompt() {
  std::vector<ExpectedRow> rows = UpToOldPathConfirmation();
  rows.back() = Row(std::string(kConfirmOld) + "y", kYellow);
  rows.push_back(EmptyRow());
  rows.push_back(Row("Enter the complete path of the new directory.", kCyan));
  rows.push_back(Row("For example: `C:\\GAMES\\SOLITAIRE' (without quotation marks).", kCyan));
  rows.push_back(Row(std::string(kNewPathPrompt), kCyan));
  return rows;
}

std::vector<ExpectedRow> UpToFinalConfirmation() {
  std::vector<ExpectedRow> rows = UpToNewPathPrompt();
  rows.back() = Row(std::string(kNewPathPrompt) + "c:\\games\\solitaire", kCyan);
  rows.push_back(Row("C:\\GAMES\\CARDS will be renamed to C:\\GAMES\\SOLITAIRE", kLightRed));
  rows.push_back(Row(std::string(kConfirmFinal), kLightRed));
  return rows;
}

std::vector<ExpectedRow> Finished() {
  std::vector<ExpectedRow> rows = UpToFinalConfirmation();
  rows.back() = Row(std::string(kConfirmFinal) + "y", kLightRed);
  rows.push_back(Row("C:\\GAMES\\CARDS renamed C:\\GAMES\\SOLITAIRE", kMagenta));
  return rows;
}

class TypicalRunTest : public TerminalRunTest,
                       public testing::TestWithParam<std::tuple<std::string_view, ColourMode>> {
 protected:
  std::string_view Program() const { return std::get<0>(GetParam()); }
  ColourMode Mode() const { return std::get<1>(GetParam()); }

  void SetUp() override { StartProgram(Program(), {"c:\\games\\cards"}, EnvironmentFor(Mode())); }
};

TEST_P(TypicalRunTest, RenamesWithEveryQuestionInItsColour) {
  ASSERT_TRUE(WaitForPromptAt(terminal_, 5, kConfirmOld));
  EXPECT_TRUE(RowsAre(terminal_, 1, UpToOldPathConfirmation(), Mode(), true));
  EXPECT_EQ(terminal_.CursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);

  Answer(terminal_, "y");
  ASSERT_TRUE(WaitForPromptAt(terminal_, 9, kNewPathPrompt));
  EXPECT_TRUE(RowsAre(terminal_, 1, UpToNewPathPrompt(), Mode(), true));

  Answer(terminal_, "c:\\games\\solitaire");
  ASSERT_TRUE(WaitForPromptAt(terminal_, 11, kConfirmFinal));
  EXPECT_TRUE(RowsAre(terminal_, 1, UpToFinalConfirmation(), Mode(), true));

  Answer(terminal_, "y");
  ASSERT_TRUE(terminal_.WaitForExit());
  EXPECT_EQ(terminal_.Exit(), ExitStatus::Code(0));
  EXPECT_TRUE(RowsAre(terminal_, 1, Finished(), Mode(), true));
  EXPECT_EQ(terminal_.Cursor(), (Position{13, 1}));
  EXPECT_TRUE(terminal_.CursorVisible());
  EXPECT_EQ(EntriesOf(dir_.Path() / "games"), std::vector<std::string>{"SOLITAIR.E"});
}

TEST_P(TypicalRunTest, NoToTheFinalQuestionAsksAboutTheCommandLinePathAgain) {
  ASSERT_TRUE(WaitForPromptAt(terminal_, 5, kConfirmOld));
  Answer(terminal_, "y");
  ASSERT_TRUE(WaitForPromptAt(terminal_, 9, kNewPathPrompt));
  Answer(terminal_, "c:\\games\\solitaire");
  ASSERT_TRUE(WaitForPromptAt(terminal_, 11, kConfirmFinal));
  Answer(terminal_, "n");

  ASSERT_TRUE(WaitForPromptAt(terminal_, 14, kConfirmOld));
  std::vector<ExpectedRow> rows = UpToFinalConfirmation();
  rows.back() = Row(std::string(kConfirmFinal) + "n", kLightRed);
  rows.push_back(EmptyRow());
  rows.push_back(Row("The directory you have chosen to rename is `C:\\GAMES\\CARDS'", kYellow));
  rows.push_back(Row(std::string(kConfirmOld), kYellow));
  EXPECT_TRUE(RowsAre(terminal_, 1, rows, Mode(), true));
  EXPECT_EQ(EntriesOf(dir_.Path() / "games"), std::vector<std::string>{"cards"});
}

std::string Name(const testing::TestParamInfo<TypicalRunTest::ParamType>& test) {
  return ProgramLabel(std::get<0>(test.param)) + "_" + ModeName(std::get<1>(test.param));
}

INSTANTIATE_TEST_SUITE_P(Programs, TypicalRunTest,
                         testing::Combine(testing::ValuesIn(kPrograms),
                                          testing::Values(ColourMode::Ansi16,
                                                          ColourMode::TrueColour)),
                         Name);

}  // namespace
}  // namespace renfold::test
