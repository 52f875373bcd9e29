// The fatal error report of a failure that no trap takes: the host's divide-error fault (SIGFPE)
// at a prompt, on the console and with standard output redirected to a file.
#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <tuple>

#include "dialogue_rows.h"
#include "program_support.h"
#include "pty_terminal.h"
#include "redirected_run.h"
#include "screen_expectation.h"

namespace renfold::test {
namespace {

// Error 11 has no text of its own. The address: four upper-case hex digits on each side.
const std::string kReport =
    "Unprintable error in line No line number in module RFLD     at address "
    "[0-9A-F]{4}:[0-9A-F]{4}";

testing::AssertionResult MatchesReport(const std::string& text, const std::string& pattern) {
  if (std::regex_match(text, std::regex(pattern))) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "\"" << text << "\" does not match \"" << pattern << "\"";
}

struct FaultCase {
  const char* name;
  int movesBack;  // Left presses after typing the reply
};

const FaultCase kCases[] = {{"AtTheEndOfTheReply", 0}, {"InsideTheReply", 2}};

void PrintTo(const FaultCase& fault, std::ostream* out) {
  *out << fault.name;
}

class FatalReportTest : public TerminalRunTest,
                        public testing::TestWithParam<std::tuple<std::string_view, FaultCase>> {
 protected:
  void SetUp() override { StartProgram(std::get<0>(GetParam())); }
};

TEST_P(FatalReportTest, ReportsFromTheCursorOnWaitsForAKeyAndGivesTheTerminalBack) {
  constexpr int kPromptRow = kOldPathPromptRow;
  ASSERT_TRUE(WaitForPromptAt(terminal_, kPromptRow, kOldPathPrompt));
  terminal_.Type("C:\\GAMES");
  const int movesBack = std::get<1>(GetParam()).movesBack;
  for (int k = 0; k < movesBack; ++k) terminal_.Key(VTERM_KEY_LEFT);
  const int column = static_cast<int>(kOldPathPrompt.size()) + 1 + 8 - movesBack;
  ASSERT_TRUE(terminal_.WaitForCursorAt({kPromptRow, column}));

  terminal_.Signal(SIGFPE);
  ASSERT_TRUE(terminal_.WaitForRow(kPromptRow + 3, kHitAnyKey));
  // The line end ends the prompt's row as it stands; then the report, a blank row and the wait,
  // all in the terminal's default colours.
  const std::vector<ExpectedRow> rows =
      Join({BannerRows(),
            OldPathQuestionRows("C:\\GAMES"),
            {AnyTextRow(kPlain), EmptyRow(), Row(std::string(kHitAnyKey), kPlain)}});
  EXPECT_TRUE(RowsAre(terminal_, 1, rows, ColourMode::Ansi16, true));
  EXPECT_TRUE(MatchesReport(terminal_.RowText(kPromptRow + 1), kReport)) << terminal_.Dump();

  ASSERT_TRUE(PressKeyUntilExit(terminal_));
  EXPECT_EQ(terminal_.Exit(), ExitStatus::Code(0));
  // The key is not shown; the cursor stands at the start of the next row.
  EXPECT_TRUE(RowsAre(terminal_, 1, rows, ColourMode::Ansi16, true));
  EXPECT_EQ(terminal_.Cursor(), (Position{kPromptRow + 4, 1}));
  EXPECT_EQ(EntriesOf(dir_.Path() / "games"), std::vector<std::string>{"cards"});
  EXPECT_TRUE(TerminalGivenBack(terminal_));
}

INSTANTIATE_TEST_SUITE_P(Programs, FatalReportTest,
                         testing::Combine(testing::ValuesIn(kPrograms), testing::ValuesIn(kCases)),
                         ProgramAndCaseName());

class RedirectedFatalReportTest : public testing::TestWithParam<std::string_view> {
 protected:
  TempDir dir_;
};

// Standard output to a file, the keyboard on the console: the report goes into the file and the
// program ends without a key wait.
TEST_P(RedirectedFatalReportTest, WritesTheReportIntoTheFileAndEndsAtOnce) {
  MakeFolders(dir_.Path(), {"games/cards"});
  RedirectedRun run(
      {ProgramLaunch(GetParam(), dir_.Path(), {}, DefaultEnvironment()), std::nullopt, true});
  PtyTerminal& terminal = run.Terminal();
  ASSERT_TRUE(run.WaitForOutputEnding(kOldPathPrompt, "the old-path prompt in the output file"));
  const std::string before = run.Output();

  terminal.Signal(SIGFPE);
  ASSERT_TRUE(terminal.WaitForExit());
  EXPECT_EQ(terminal.Exit(), ExitStatus::Code(0));
  const std::string output = run.Output();
  ASSERT_EQ(output.substr(0, before.size()), before);
  EXPECT_TRUE(MatchesReport(output.substr(before.size()), "\r\n" + kReport + "\r\n"));
  EXPECT_FALSE(terminal.ScreenContains(kHitAnyKey)) << terminal.Dump();
  EXPECT_TRUE(ModesAsBefore(terminal));
}

INSTANTIATE_TEST_SUITE_P(Programs, RedirectedFatalReportTest, testing::ValuesIn(kPrograms),
                         [](const auto& test) { return ProgramLabel(test.param); });

}  // namespace
}  // namespace renfold::test
