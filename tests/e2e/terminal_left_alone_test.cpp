// Runs whose standard input and output both go elsewhere leave the terminal alone: started in
// the background they never stop for the terminal, and they draw nothing on it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "dialogue_rows.h"
#include "program_support.h"
#include "pty_terminal.h"
#include "redirected_run.h"
#include "transcript_patterns.h"

namespace renfold::test {
namespace {

const std::string kWholeRunInput = "c:\\games\\cards\r\ny\r\nc:\\games\\solitaire\r\ny\r\n";

bool Stopped(const std::vector<int>& statuses) {
  return std::any_of(statuses.begin(), statuses.end(),
                     [](int status) { return WIFSTOPPED(status); });
}

int FirstStopSignal(const std::vector<int>& statuses) {
  for (const int status : statuses) {
    if (WIFSTOPPED(status)) return WSTOPSIG(status);
  }
  return 0;
}

class TerminalLeftAloneTest : public testing::TestWithParam<std::string_view> {
 protected:
  void SetUp() override { MakeFolders(dir_.Path(), {"games/cards"}); }

  RedirectedRun::Options Options(std::optional<std::string> input = kWholeRunInput) const {
    return {ProgramLaunch(GetParam(), dir_.Path(), {}, DefaultEnvironment()), std::move(input),
            true};
  }

  // The run has ended, or stopped (then it never ends by itself).
  static testing::AssertionResult EndedOrStopped(PtyTerminal& terminal) {
    return terminal.WaitFor(
        [&] { return terminal.Exit().has_value() || Stopped(terminal.JobStatuses()); },
        "the program to end or to stop");
  }

  TempDir dir_;
};

TEST_P(TerminalLeftAloneTest, ARedirectedRunInTheBackgroundRunsToItsEnd) {
  RedirectedRun::Options options = Options();
  options.asJob = true;
  options.launch.background = true;
  RedirectedRun run(std::move(options));
  PtyTerminal& terminal = run.Terminal();
  ASSERT_TRUE(EndedOrStopped(terminal));
  ASSERT_FALSE(Stopped(terminal.JobStatuses()))
      << "stopped by signal " << FirstStopSignal(terminal.JobStatuses());
  ASSERT_TRUE(terminal.WaitForExit());
  EXPECT_EQ(terminal.Exit(), ExitStatus::Code(0));
  EXPECT_TRUE(OutputMatchesPattern(run.Output(), transcript::WholeRun()));
  EXPECT_EQ(EntriesOf(dir_.Path() / "games"), std::vector<std::string>{"SOLITAIR.E"});
  EXPECT_EQ(terminal.Received(), "");  // not even asked anything
  EXPECT_TRUE(ModesAsBefore(terminal));
}

// An interactive run started in the background stops at its first use of the terminal, as
// every interactive program does.
TEST_P(TerminalLeftAloneTest, AnInteractiveRunInTheBackgroundStopsForTheTerminal) {
  PtyTerminal terminal;
  Launch launch = ProgramLaunch(GetParam(), dir_.Path(), {}, DefaultEnvironment());
  launch.background = true;
  terminal.StartAsJob(launch);
  ASSERT_TRUE(EndedOrStopped(terminal));
  const int stop = FirstStopSignal(terminal.JobStatuses());
  EXPECT_TRUE(stop == SIGTTOU || stop == SIGTTIN) << "stopped by signal " << stop;
  EXPECT_EQ(terminal.Received(), "");
  EXPECT_TRUE(ModesAsBefore(terminal));
}

// ... and takes the terminal when it is brought to the foreground.
TEST_P(TerminalLeftAloneTest, AnInteractiveRunTakesTheTerminalWhenBroughtToTheForeground) {
  PtyTerminal terminal;
  Launch launch = ProgramLaunch(GetParam(), dir_.Path(), {}, DefaultEnvironment());
  launch.background = true;
  launch.foregroundWhenStopped = true;
  terminal.StartAsJob(launch);
  ASSERT_TRUE(WaitForPrompt(terminal, kOldPathPrompt));
  ASSERT_TRUE(Stopped(terminal.JobStatuses()));
  Answer(terminal, "c:\\games\\cards");
  ASSERT_TRUE(WaitForPrompt(terminal, kConfirmOld));
  terminal.Char('c', VTERM_MOD_CTRL);
  ASSERT_TRUE(terminal.WaitForText(kHitAnyKey));
  ASSERT_TRUE(PressKeyUntilExit(terminal));
  EXPECT_EQ(terminal.Exit(), ExitStatus::Code(0));
  EXPECT_TRUE(TerminalGivenBack(terminal));
}

// In the foreground too, a run with both handles redirected draws nothing on the terminal and
// waits for no answer: it asks only for the keyboard flags, which it takes whenever they come.
TEST_P(TerminalLeftAloneTest, ARedirectedRunAsksOnlyForTheKeyboardFlags) {
  RedirectedRun::Options options = Options();
  options.answersQueries = false;
  RedirectedRun run(std::move(options));
  PtyTerminal& terminal = run.Terminal();
  ASSERT_TRUE(terminal.WaitForExit());
  EXPECT_EQ(terminal.Exit(), ExitStatus::Code(0));
  EXPECT_TRUE(OutputMatchesPattern(run.Output(), transcript::WholeRun()));
  EXPECT_EQ(terminal.Received(), "\x1b[?u");
  EXPECT_TRUE(ModesAsBefore(terminal));
}

INSTANTIATE_TEST_SUITE_P(Programs, TerminalLeftAloneTest, testing::ValuesIn(kPrograms),
                         [](const auto& test) { return ProgramLabel(test.param); });

}  // namespace
}  // namespace renfold::test
