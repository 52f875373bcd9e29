// A terminal whose size is not a text size the program keeps: it is cleared and the program
// draws its 80x25 screen from the top-left corner.
#include <gtest/gtest.h>

#include <tuple>

#include "dialogue_rows.h"
#include "program_support.h"
#include "pty_terminal.h"
#include "screen_expectation.h"

namespace renfold::test {
namespace {

struct SizeCase {
  const char* name;
  int rows;
  int columns;
};
void PrintTo(const SizeCase& size, std::ostream* out) {
  *out << size.name;
}

const SizeCase kSizes[] = {
    {"Larger", 30, 100},
    {"OneRowShort", 24, 80},
};

class TerminalSizeTest : public TerminalRunTest,
                         public testing::TestWithParam<std::tuple<std::string_view, SizeCase>> {
 protected:
  TerminalSizeTest()
      : TerminalRunTest(std::get<1>(GetParam()).rows, std::get<1>(GetParam()).columns) {}
};

TEST_P(TerminalSizeTest, ClearsTheTerminalAndDrawsFromTheTopLeft) {
  for (int row = 1; row <= terminal_.Rows(); ++row) {
    terminal_.Feed("\x1b[" + std::to_string(row) + ";1H" + std::string(terminal_.Columns(), '#'));
  }
  StartProgram(std::get<0>(GetParam()), {"c:\\games\\cards"});
  const std::string_view prompt = kConfirmOld;
  ASSERT_TRUE(WaitForPromptAt(terminal_, 5, prompt));

  const std::vector<ExpectedRow> rows = Join(
      {BannerRows(),
       {EmptyRow(), Row("The directory you have chosen to rename is `C:\\GAMES\\CARDS'", kYellow),
        Row(std::string(prompt), kYellow)}});
  EXPECT_TRUE(RowsAre(terminal_, 1, rows, ColourMode::Ansi16, true));

  terminal_.Char('c', VTERM_MOD_CTRL);
  ASSERT_TRUE(terminal_.WaitForText(kHitAnyKey));
  EXPECT_TRUE(PressKeyUntilExit(terminal_));
}

INSTANTIATE_TEST_SUITE_P(Programs, TerminalSizeTest,
                         testing::Combine(testing::ValuesIn(kPrograms), testing::ValuesIn(kSizes)),
                         ProgramAndCaseName());

}  // namespace
}  // namespace renfold::test
