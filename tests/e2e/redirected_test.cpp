// Runs with standard input and/or standard output redirected: the bytes written, exactly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <tuple>

#include "dialogue_rows.h"
#include "program_support.h"
#include "pty_terminal.h"
#include "redirected_run.h"
#include "transcript_patterns.h"

namespace renfold::test {
namespace {

using transcript::Reply;

// These are patterns, not plain text: they are joined in the order the dialogue is expected and
// matched against the captured output.
const std::string kBanner = transcript::Banner();
const std::string kAskOldPath = transcript::AskOldPath();
const std::string kConfirmOldPath = transcript::ConfirmOldPath();
const std::string kAskNewPath = transcript::AskNewPath();
const std::string kConfirmRename = transcript::ConfirmRename();
const std::string kResult = transcript::Result();
const std::string kInputPastEnd = transcript::InputPastEnd();

struct TranscriptCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  std::string expected;  // pattern of the whole of standard output
  bool renames;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// failure messages instead of the raw bytes of the struct.
void PrintTo(const TranscriptCase& transcript, std::ostream* out) {
  *out << transcript.name;
}

std::vector<TranscriptCase> TranscriptCases() {
  // Shared by the first two cases, so CR LF and bare LF input must lead to the same output.
  const std::string wholeRun = transcript::WholeRun();
  // Where the input stops decides the expected text. "c:\games\ca" has no line end, so no Reply
  // follows the first prompt; with "c:\games\cards" and a line end, the reply appears and the
  // input runs out at the confirmation instead.
  return {
      {"WholeRunWithDosLineEnds",
       {},
       "c:\\games\\cards\r\ny\r\nc:\\games\\solitaire\r\ny\r\n",
       wholeRun,
       true},
      {"WholeRunWithUnixLineEnds",
       {},
       "c:\\games\\cards\ny\nc:\\games\\solitaire\ny\n",
       wholeRun,
       true},
      {"CommandLinePath",
       {"c:\\games\\cards"},
       "y\r\nc:\\games\\solitaire\r\ny\r\n",
       kBanner + kConfirmOldPath + Reply("y") + kAskNewPath + Reply("c:\\games\\solitaire") +
           kConfirmRename + Reply("y") + kResult,
       true},
      {"EndInsideTheFirstReply", {}, "c:\\games\\ca", kBanner + kAskOldPath + kInputPastEnd, false},
      {"EndBeforeTheConfirmation",
       {},
       "c:\\games\\cards\r\n",
       kBanner + kAskOldPath + Reply("c:\\games\\cards") + kConfirmOldPath + kInputPastEnd,
       false},
      {"EmptyInput", {}, "", kBanner + kAskOldPath + kInputPastEnd, false},
  };
}

class TranscriptTest : public testing::TestWithParam<std::tuple<std::string_view, TranscriptCase>> {
 protected:
  const TranscriptCase& Case() const { return std::get<1>(GetParam()); }
  TempDir dir_;
};

TEST_P(TranscriptTest, WritesExactlyTheTranscript) {
  MakeFolders(dir_.Path(), {"games/cards"});
  // The fields are set by position: launch, input, captureOutput. The rest keep their defaults, so
  // the terminal has 25 rows and 80 columns.
  RedirectedRun run(
      {ProgramLaunch(std::get<0>(GetParam()), dir_.Path(), Case().args, DefaultEnvironment()),
       Case().input, true});
  // No key wait at the end: the program ends by itself.
  ASSERT_TRUE(run.Terminal().WaitForExit());
  // Code 0 is expected in every case, also when the input runs out early.
  EXPECT_EQ(run.Terminal().Exit(), ExitStatus::Code(0));
  EXPECT_TRUE(OutputMatchesPattern(run.Output(), Case().expected));
  // Neither handle is the console: nothing is shown on the screen.
  for (int row = 1; row <= run.Terminal().Rows(); ++row) {
    // Standard error is still the terminal, so a message written there would fail this check too.
    EXPECT_EQ(run.Terminal().RowText(row), "") << run.Terminal().Dump();
  }
  // The nine letters of "solitaire" are expected as eight, a dot and the ninth, in capitals.
  // Comparing the whole listing also shows that the old name is gone after a rename, and that
  // nothing was added without one.
  const std::vector<std::string> expected{Case().renames ? "SOLITAIR.E" : "cards"};
  EXPECT_EQ(EntriesOf(dir_.Path() / "games"), expected);
}

// Combine pairs each program with each of the six cases, and every pair runs as a test of its own.
INSTANTIATE_TEST_SUITE_P(Programs, TranscriptTest,
                         testing::Combine(testing::ValuesIn(kPrograms),
                                          testing::ValuesIn(TranscriptCases())),
                         ProgramAndCaseName());

class RedirectedOutputTest : public testing::TestWithParam<std::string_view> {
 protected:
  TempDir dir_;
};

// Standard output to a file, the keyboard on the console: Ctrl-C ends the file with *Break*.
TEST_P(RedirectedOutputTest, CtrlCAtAPromptEndsTheFileWithBreak) {
  MakeFolders(dir_.Path(), {"games/cards"});
  // With nullopt for the input the keyboard stays connected, so the keys sent below reach the
  // program while its output goes to the file.
  RedirectedRun run(
      {ProgramLaunch(GetParam(), dir_.Path(), {}, DefaultEnvironment()), std::nullopt, true});
  PtyTerminal& terminal = run.Terminal();
  // The prompt has to be awaited in the file, since redirected output never reaches the screen.
  ASSERT_TRUE(run.WaitForOutputEnding(kOldPathPrompt, "the old-path prompt in the output file"));
  terminal.Type("C:\\GAMES");
  // The reply is shown on the screen while it is typed, and only there.
  ASSERT_TRUE(terminal.WaitForText("C:\\GAMES"));
  // No Enter was sent, so Ctrl-C arrives in the middle of a reply.
  terminal.Char('c', VTERM_MOD_CTRL);

  ASSERT_TRUE(terminal.WaitForExit());
  // Being ended by a signal would compare unequal here: the program has to exit by itself with
  // code 0.
  EXPECT_EQ(terminal.Exit(), ExitStatus::Code(0));
  // No Reply stands between the prompt and *Break*, so the typed path must not turn up in the
  // file.
  EXPECT_TRUE(OutputMatchesPattern(run.Output(), kBanner + kAskOldPath + Literally("*Break*")));
  EXPECT_FALSE(terminal.ScreenContains(kHitAnyKey)) << terminal.Dump();
  EXPECT_EQ(EntriesOf(dir_.Path() / "games"), std::vector<std::string>{"cards"});
}

// The parameter is the program alone, not a tuple, so its label is enough to name the test.
INSTANTIATE_TEST_SUITE_P(Programs, RedirectedOutputTest, testing::ValuesIn(kPrograms),
                         [](const auto& test) { return ProgramLabel(test.param); });

class ScriptTest : public testing::TestWithParam<std::string_view> {
 protected:
  TempDir dir_;
};

// Two runs read one script file with DOS line ends in turn, as "(renfold ...; renfold ...) <
// script" does: each takes its replies and the line feed of its last CR LF, so the second one
// starts at its own first reply and renames too.
TEST_P(ScriptTest, TwoRunsShareADosScriptFile) {
  MakeFolders(dir_.Path(), {"games/a", "games/b"});
  const UniqueFd script = FileHolding("y\r\nc:\\games\\x\r\ny\r\ny\r\nc:\\games\\z\r\ny\r\n");
  for (const char* old : {"c:\\games\\a", "c:\\games\\b"}) {
    RedirectedRun::Options options;
    options.launch = ProgramLaunch(GetParam(), dir_.Path(), {old}, DefaultEnvironment());
    options.inputFd = script.Get();
    RedirectedRun run(options);
    ASSERT_TRUE(run.Terminal().WaitForExit());
    EXPECT_EQ(run.Terminal().Exit(), ExitStatus::Code(0));
  }
  EXPECT_EQ(EntriesOf(dir_.Path() / "games"), (std::vector<std::string>{"X", "Z"}));
  EXPECT_EQ(ContentsOf(script.Get()).size(),
            static_cast<std::size_t>(lseek(script.Get(), 0, SEEK_CUR)));
}

INSTANTIATE_TEST_SUITE_P(Programs, ScriptTest, testing::ValuesIn(kPrograms),
                         [](const auto& test) { return ProgramLabel(test.param); });

}  // namespace
}  // namespace renfold::test
