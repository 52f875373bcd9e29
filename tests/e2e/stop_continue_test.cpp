// SIGTSTP from outside: the terminal is given back while the program is stopped and taken again
// on SIGCONT; and, where the kernel refuses the stop (an orphaned process group), at once, also
// in a burst of stops and continues.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <sstream>

#include "dialogue_rows.h"
#include "process_state.h"
#include "program_support.h"
#include "pty_terminal.h"
#include "screen_expectation.h"

namespace renfold::test {
namespace {

constexpr int kPromptRow = kOldPathPromptRow;
const std::string kPromptShown(kOldPathPrompt);
constexpr int kReplyColumn = static_cast<int>(kOldPathPrompt.size()) + 1;

std::string DescribeStatus(int status) {
  std::ostringstream out;
  if (WIFSTOPPED(status)) {
    out << "stopped by signal " << WSTOPSIG(status);
  } else if (WIFCONTINUED(status)) {
    out << "continued";
  } else if (WIFEXITED(status)) {
    out << "exited with " << WEXITSTATUS(status);
  } else {
    out << "ended by signal " << WTERMSIG(status);
  }
  return out.str();
}

bool StoppedByTstp(int status) {
  return WIFSTOPPED(status) && WSTOPSIG(status) == SIGTSTP;
}
bool Continued(int status) {
  return WIFCONTINUED(status);
}

// Waits for the job's next wait status after the first `seen` ones, and checks that it is the
// expected one.
testing::AssertionResult NextJobStatusIs(PtyTerminal& terminal, std::size_t seen,
                                         const std::function<bool(int)>& expected,
                                         const std::string& what) {
  testing::AssertionResult arrived = terminal.WaitFor(
      [&] { return terminal.JobStatuses().size() > seen; }, "the program to be " + what);
  if (!arrived) return arrived;
  const int status = terminal.JobStatuses()[seen];
  if (expected(status)) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "the program was " << DescribeStatus(status) << ", expected " << what << "\n"
         << terminal.Dump();
}

// The changes of the cursor shape after the first `seen` settings (a setting to the shape the
// cursor already has is no change).
testing::AssertionResult ShapeChangesSince(const PtyTerminal& terminal, std::size_t seen,
                                           const std::vector<int>& expected) {
  const std::vector<int>& shapes = terminal.CursorShapes();
  std::vector<int> changes;
  int shape = seen > 0 ? shapes[seen - 1] : -1;
  for (std::size_t k = seen; k < shapes.size(); ++k) {
    if (shapes[k] != shape) changes.push_back(shapes[k]);
    shape = shapes[k];
  }
  if (changes == expected) return testing::AssertionSuccess();
  testing::AssertionResult failure = testing::AssertionFailure();
  failure << "cursor shape changes:";
  for (const int change : changes) failure << " " << change;
  return failure;
}

constexpr std::string_view kDefaultCursorColour = "\x1b]112\x1b\\";
// The reply's characters are light green (the cell behind the reply was never written: there the
// cursor has the terminal's own colour).
constexpr std::string_view kGreenCursorColour = "\x1b]12;#55ff55\x1b\\";

// The last cursor colour sequence the terminal received.
testing::AssertionResult LastCursorColourIs(const PtyTerminal& terminal,
                                            std::string_view expected) {
  const std::string& received = terminal.Received();
  const auto set = received.rfind("\x1b]12;");
  const auto reset = received.rfind("\x1b]112");
  const auto last = set == std::string::npos     ? reset
                    : reset == std::string::npos ? set
                                                 : std::max(set, reset);
  if (last != std::string::npos && received.compare(last, expected.size(), expected) == 0) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << "the last cursor colour is not " << testing::PrintToString(std::string(expected))
         << ": "
         << testing::PrintToString(last == std::string::npos ? "" : received.substr(last, 20));
}

class StopTest : public testing::TestWithParam<std::string_view> {
 protected:
  void SetUp() override { MakeFolders(dir_.Path(), {"games/cards"}); }

  Launch ProgramRun() const {
    return ProgramLaunch(GetParam(), dir_.Path(), {}, DefaultEnvironment());
  }

  // At the old-path prompt with C:\ typed; notes the program's raw modes.
  void ReachThePrompt() {
    ASSERT_TRUE(WaitForPromptAt(terminal_, kPromptRow, kOldPathPrompt));
    terminal_.Type("C:\\");
    ASSERT_TRUE(terminal_.WaitForCursorAt({kPromptRow, kReplyColumn + 3}));
    raw_ = terminal_.Modes();
    ASSERT_EQ(raw_.c_lflag & (ICANON | ECHO | ISIG), 0U) << DescribeModes(raw_);
  }

  // The program reads keys in raw mode again: a character typed shows in the reply and the
  // terminal driver echoes nothing; then Ctrl-C ends it as always.
  void TypeThenBreak() {
    ASSERT_TRUE(SameModes(terminal_.Modes(), raw_)) << DescribeModes(terminal_.Modes());
    terminal_.Type("x");
    ASSERT_TRUE(terminal_.WaitForCursorAt({kPromptRow, kReplyColumn + 4}));
    EXPECT_EQ(terminal_.RowText(kPromptRow), kPromptShown + "C:\\x");
    terminal_.Char('c', VTERM_MOD_CTRL);
    ASSERT_TRUE(terminal_.WaitForRow(kPromptRow + 1, kHitAnyKey));
    std::vector<ExpectedRow> rows = Join({BannerRows(), OldPathQuestionRows()});
    rows.back() = Row({{kPromptShown + "C:\\x", kLightGreen}, {"*Break*", kPlain}});
    rows.push_back(Row(std::string(kHitAnyKey), kPlain));
    EXPECT_TRUE(RowsAre(terminal_, 1, rows, ColourMode::Ansi16, true));
    ASSERT_TRUE(PressKeyUntilExit(terminal_));
    EXPECT_EQ(terminal_.Exit(), ExitStatus::Code(0));
    EXPECT_EQ(terminal_.Cursor(), (Position{kPromptRow + 2, 1}));
  }

  TempDir dir_;
  PtyTerminal terminal_;
  termios raw_{};
};

// Under a session leader, as under a shell with job control, the program's process group is
// not orphaned: SIGTSTP really stops it.
class StopAsJobTest : public StopTest {};

TEST_P(StopAsJobTest, StopsWithTheTerminalGivenBackAndContinuesInRawMode) {
  terminal_.StartAsJob(ProgramRun());
  ASSERT_NO_FATAL_FAILURE(ReachThePrompt());
  ASSERT_NE(getsid(terminal_.Pid()), terminal_.Pid()) << "the program leads no session";
  ASSERT_EQ(getpgid(terminal_.Pid()), terminal_.Pid()) << "the program leads its process group";
  // The cursor on the reply's last character, in its colour.
  terminal_.Key(VTERM_KEY_LEFT);
  ASSERT_TRUE(terminal_.WaitFor(
      [&] {
        return terminal_.Cursor() == Position{kPromptRow, kReplyColumn + 2} &&
               LastCursorColourIs(terminal_, kGreenCursorColour);
      },
      "the cursor on the reply's last character, in its colour"));
  const std::size_t shapes = terminal_.CursorShapes().size();

  terminal_.Signal(SIGTSTP);
  ASSERT_TRUE(NextJobStatusIs(terminal_, 0, StoppedByTstp, "stopped by SIGTSTP"));
  EXPECT_TRUE(ModesAsBefore(terminal_));
  // Stopped at a prompt in overwrite mode (underline): the cursor in the terminal's default.
  EXPECT_TRUE(terminal_.WaitFor(
      [&] {
        return terminal_.CursorVisible() && terminal_.CursorShape() == VTERM_PROP_CURSORSHAPE_BLOCK;
      },
      "the cursor shown in the terminal's default shape"));

  // The cursor colour too: the terminal's own while stopped, the prompt's again after.
  EXPECT_TRUE(terminal_.WaitFor(
      [&] { return static_cast<bool>(LastCursorColourIs(terminal_, kDefaultCursorColour)); },
      "the terminal's cursor colour"))
      << LastCursorColourIs(terminal_, kDefaultCursorColour).message();

  terminal_.Signal(SIGCONT);
  ASSERT_TRUE(NextJobStatusIs(terminal_, 1, Continued, "continued"));
  ASSERT_TRUE(terminal_.WaitFor(
      [&] {
        return SameModes(terminal_.Modes(), raw_) &&
               terminal_.CursorShape() == VTERM_PROP_CURSORSHAPE_UNDERLINE;
      },
      "raw mode and the prompt's cursor back"));
  EXPECT_TRUE(terminal_.WaitFor(
      [&] { return static_cast<bool>(LastCursorColourIs(terminal_, kGreenCursorColour)); },
      "the prompt's cursor colour"))
      << LastCursorColourIs(terminal_, kGreenCursorColour).message();
  EXPECT_TRUE(ShapeChangesSince(terminal_, shapes,
                                {VTERM_PROP_CURSORSHAPE_BLOCK, VTERM_PROP_CURSORSHAPE_UNDERLINE}));
  EXPECT_TRUE(terminal_.CursorVisible());
  // Behind the reply again: the terminal's own colour.
  terminal_.Key(VTERM_KEY_END);
  ASSERT_TRUE(terminal_.WaitForCursorAt({kPromptRow, kReplyColumn + 3}));
  EXPECT_TRUE(terminal_.WaitFor(
      [&] { return static_cast<bool>(LastCursorColourIs(terminal_, kDefaultCursorColour)); },
      "the terminal's own cursor colour behind the reply"));

  ASSERT_NO_FATAL_FAILURE(TypeThenBreak());
  EXPECT_TRUE(TerminalGivenBack(terminal_));
  EXPECT_EQ(terminal_.JobStatuses().size(), 3U) << terminal_.Dump();
}

// While the program is stopped the shell writes on the terminal; after SIGCONT (fg) the program
// draws its screen again.
TEST_P(StopAsJobTest, DrawsItsScreenAgainAfterTheShellWroteOnIt) {
  terminal_.StartAsJob(ProgramRun());
  ASSERT_NO_FATAL_FAILURE(ReachThePrompt());
  terminal_.Signal(SIGTSTP);
  ASSERT_TRUE(NextJobStatusIs(terminal_, 0, StoppedByTstp, "stopped by SIGTSTP"));
  terminal_.Feed("\r\n[1]+  Stopped    renfold\r\n$ clear\x1b[H\x1b[2J$ fg\r\nrenfold\r\n");
  ASSERT_TRUE(terminal_.WaitForRow(1, "$ fg"));

  terminal_.Signal(SIGCONT);
  ASSERT_TRUE(NextJobStatusIs(terminal_, 1, Continued, "continued"));
  ASSERT_TRUE(terminal_.WaitFor(
      [&] { return terminal_.RowText(kPromptRow).starts_with(kPromptShown + "C:\\"); },
      "the prompt drawn again"))
      << terminal_.Dump();
  EXPECT_TRUE(RowsAre(terminal_, 1, Join({BannerRows(), OldPathQuestionRows("C:\\")}),
                      ColourMode::Ansi16, true));
  ASSERT_TRUE(terminal_.WaitForCursorAt({kPromptRow, kReplyColumn + 3}));
  ASSERT_NO_FATAL_FAILURE(TypeThenBreak());
}

// Started in mid-screen below the shell's rows: after SIGCONT the program draws its own rows
// again, as they were, and leaves the shell's, above and below, as they are.
TEST_P(StopAsJobTest, DrawsOnlyItsOwnRowsAgainAfterAStop) {
  const std::vector<std::string> shellRows = {"$ cd ~/games", "$ ls", "cards", "$ renfold"};
  for (const std::string& row : shellRows) terminal_.Feed(row + "\r\n");
  const int start = static_cast<int>(shellRows.size()) + 1;
  const int promptRow = start + kPromptRow - 1;
  terminal_.StartAsJob(ProgramRun());
  ASSERT_TRUE(WaitForPromptAt(terminal_, promptRow, kOldPathPrompt));
  terminal_.Type("C:\\");
  ASSERT_TRUE(terminal_.WaitForCursorAt({promptRow, kReplyColumn + 3}));
  const std::vector<std::string> before = CellsOf(terminal_, 1, promptRow, 80);

  terminal_.Signal(SIGTSTP);
  ASSERT_TRUE(NextJobStatusIs(terminal_, 0, StoppedByTstp, "stopped by SIGTSTP"));
  // The shell reports the stop below the program's rows and takes one of them for its own
  // use (as a full-screen program run meanwhile would).
  terminal_.Feed("\r\n[1]+  Stopped    renfold\r\n$ fg\r\nrenfold\r\n");
  terminal_.Feed("\x1b[" + std::to_string(start + 3) + ";1H\x1b[2K\x1b[42mshell");
  terminal_.Feed("\x1b[0m\x1b[" + std::to_string(promptRow + 4) + ";1H");

  terminal_.Signal(SIGCONT);
  ASSERT_TRUE(NextJobStatusIs(terminal_, 1, Continued, "continued"));
  ASSERT_TRUE(terminal_.WaitFor(
      [&] {
        return terminal_.RowText(start + 3).starts_with("Enter the complete path") &&
               terminal_.Cursor() == Position{promptRow, kReplyColumn + 3};
      },
      "the program's rows drawn again"));
  EXPECT_TRUE(SameCells(before, CellsOf(terminal_, 1, promptRow, 80), 1, terminal_));
  EXPECT_EQ(terminal_.RowText(promptRow + 1), "[1]+  Stopped    renfold");
  EXPECT_EQ(terminal_.RowText(promptRow + 2), "$ fg");
  terminal_.Char('c', VTERM_MOD_CTRL);
  ASSERT_TRUE(terminal_.WaitForText(kHitAnyKey));
  ASSERT_TRUE(PressKeyUntilExit(terminal_));
  EXPECT_EQ(terminal_.Exit(), ExitStatus::Code(0));
}

// Stopped while it waits for the end key with the cursor hidden: shown while stopped, hidden
// again on SIGCONT.
TEST_P(StopAsJobTest, StopsDuringTheEndKeyWait) {
  terminal_.StartAsJob(ProgramRun());
  ASSERT_NO_FATAL_FAILURE(ReachThePrompt());
  terminal_.Char('c', VTERM_MOD_CTRL);
  ASSERT_TRUE(terminal_.WaitForRow(kPromptRow + 1, kHitAnyKey));
  ASSERT_TRUE(terminal_.WaitForCursorVisible(false));

  terminal_.Signal(SIGTSTP);
  ASSERT_TRUE(NextJobStatusIs(terminal_, 0, StoppedByTstp, "stopped by SIGTSTP"));
  EXPECT_TRUE(ModesAsBefore(terminal_));
  EXPECT_TRUE(terminal_.WaitForCursorVisible(true));

  terminal_.Signal(SIGCONT);
  ASSERT_TRUE(NextJobStatusIs(terminal_, 1, Continued, "continued"));
  ASSERT_TRUE(terminal_.WaitFor(
      [&] { return SameModes(terminal_.Modes(), raw_) && !terminal_.CursorVisible(); },
      "raw mode back and the cursor hidden again"));

  ASSERT_TRUE(PressKeyUntilExit(terminal_));
  EXPECT_EQ(terminal_.Exit(), ExitStatus::Code(0));
  EXPECT_EQ(terminal_.Cursor(), (Position{kPromptRow + 2, 1}));
  EXPECT_EQ(terminal_.RowText(kPromptRow), kPromptShown + "C:\\*Break*");
  EXPECT_TRUE(TerminalGivenBack(terminal_));
}

INSTANTIATE_TEST_SUITE_P(Programs, StopAsJobTest, testing::ValuesIn(kPrograms),
                         [](const auto& test) { return ProgramLabel(test.param); });

// Leading its own session, with its parent (this test) in another one, the program's process
// group is orphaned, and the kernel discards SIGTSTP's stop. The program has given the terminal
// back before it asked to stop; it finds that no SIGCONT came and takes the terminal at once.
class StopRefusedTest : public StopTest {};

TEST_P(StopRefusedTest, TakesTheTerminalBackAtOnceAndRunsOn) {
  terminal_.Start(ProgramRun());
  ASSERT_NO_FATAL_FAILURE(ReachThePrompt());
  ASSERT_EQ(getsid(terminal_.Pid()), terminal_.Pid()) << "the program leads its session";
  ASSERT_NE(getsid(0), terminal_.Pid());
  const std::size_t shapes = terminal_.CursorShapes().size();

  terminal_.Signal(SIGTSTP);
  // Given back (the terminal's default cursor), then taken again (the prompt's underline).
  ASSERT_TRUE(terminal_.WaitFor(
      [&] {
        return ShapeChangesSince(terminal_, shapes,
                                 {VTERM_PROP_CURSORSHAPE_BLOCK, VTERM_PROP_CURSORSHAPE_UNDERLINE});
      },
      "the cursor given back and taken again"));
  siginfo_t change{};
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(terminal_.Pid()), &change,
                   WSTOPPED | WEXITED | WNOHANG | WNOWAIT),
            0);
  EXPECT_EQ(change.si_pid, 0) << "the program stopped or ended";

  ASSERT_NO_FATAL_FAILURE(TypeThenBreak());
  EXPECT_TRUE(TerminalGivenBack(terminal_));
}

INSTANTIATE_TEST_SUITE_P(Programs, StopRefusedTest, testing::ValuesIn(kPrograms),
                         [](const auto& test) { return ProgramLabel(test.param); });

// Stops and continues sent as fast as the test can, each SIGTSTP followed by a SIGCONT, to a
// program whose stops the kernel refuses: their handlers run one right after the other, where a
// continue could come in the middle of a stop's giving back. After every burst, once the program
// has handled every signal and waits for a key again, its terminal is in raw mode.
class StopBurstTest : public testing::TestWithParam<std::string_view> {
 protected:
  void SetUp() override { MakeFolders(dir_.Path(), {"games/cards"}); }
  TempDir dir_;
};

// A fresh program per burst, each ended by SIGTERM; false when one of them could not be run.
testing::AssertionResult CountCookedAfterBursts(std::string_view program, const TempDir& dir,
                                                int runs, int pairs, int& cooked) {
  for (int run = 0; run < runs; ++run) {
    PtyTerminal terminal;
    terminal.Start(ProgramLaunch(program, dir.Path(), {}, DefaultEnvironment()));
    if (auto prompt = WaitForPromptAt(terminal, kPromptRow, kOldPathPrompt); !prompt) return prompt;
    const termios raw = terminal.Modes();
    for (int pair = 0; pair < pairs; ++pair) {
      terminal.Signal(SIGTSTP);
      terminal.Signal(SIGCONT);
    }
    if (auto settled = terminal.WaitFor([&] { return WaitsWithNothingPending(terminal.Pid()); },
                                        "every stop and continue handled");
        !settled) {
      return settled;
    }
    if (!SameModes(terminal.Modes(), raw)) ++cooked;
    terminal.Signal(SIGTERM);
    if (auto ended = terminal.WaitForExit(); !ended) return ended;
  }
  return testing::AssertionSuccess();
}

TEST_P(StopBurstTest, EveryBurstLeavesTheTerminalInRawMode) {
  constexpr int kRuns = 50;
  constexpr int kPairs = 100;
  int cooked = 0;
  ASSERT_TRUE(CountCookedAfterBursts(GetParam(), dir_, kRuns, kPairs, cooked));
  EXPECT_EQ(cooked, 0) << "runs left on a terminal not in raw mode, of " << kRuns;
}

INSTANTIATE_TEST_SUITE_P(Programs, StopBurstTest, testing::ValuesIn(kPrograms),
                         [](const auto& test) { return ProgramLabel(test.param); });

}  // namespace
}  // namespace renfold::test
