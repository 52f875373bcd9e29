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

class HugeTerminalTest : public TerminalRunTest, public testing::TestWithParam<std::string_view> {};

// A terminal that says it has 65535 by 65535 cells costs no more memory than a PC's screen: the
// program runs within an address space of 512 MiB and draws its 80 by 25 screen from the top.
TEST_P(HugeTerminalTest, RunsWithinASmallAddressSpace) {
#ifdef RENFOLD_SANITIZED_PROGRAMS
  GTEST_SKIP() << "the sanitizers reserve more address space than any limit of this size";
#endif
  terminal_.ReportSize(65535, 65535);
  MakeFolders(dir_.Path(), {"games/cards"});
  Launch launch = ProgramLaunch(GetParam(), dir_.Path(), {}, DefaultEnvironment());
  launch.addressSpaceLimit = rlim_t{512} << 20;
  terminal_.Start(launch);
  ASSERT_TRUE(WaitForPromptAt(terminal_, kOldPathPromptRow, kOldPathPrompt));
  EXPECT_TRUE(
      RowsAre(terminal_, 1, Join({BannerRows(), OldPathQuestionRows()}), ColourMode::Ansi16, true));
  terminal_.Char('c', VTERM_MOD_CTRL);
  ASSERT_TRUE(terminal_.WaitForText(kHitAnyKey));
  EXPECT_TRUE(PressKeyUntilExit(terminal_));
  EXPECT_EQ(terminal_.Exit(), ExitStatus::Code(0));
}

INSTANTIATE_TEST_SUITE_P(Programs, HugeTerminalTest, testing::ValuesIn(kPrograms),
                         [](const auto& test) { return ProgramLabel(test.param); });

}  // namespace
}  // namespace renfold::test
