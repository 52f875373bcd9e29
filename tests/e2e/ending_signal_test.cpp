// The ends that come from outside: every signal whose default action ends the process gives the
// terminal back and then ends the program by that signal; a terminal that goes away ends it as
// SIGHUP does, even while SIGHUP is blocked; and the file size limit, where its signal is
// ignored, only makes the writes past it fail.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "dialogue_rows.h"
#include "program_support.h"
#include "pty_terminal.h"
#include "redirected_run.h"

namespace renfold::test {
namespace {

struct SignalCase {
  std::string name;
  int signal;
};
void PrintTo(const SignalCase& signalCase, std::ostream* out) {
  *out << "SIG" << signalCase.name;
}

// The ending signals beyond those of the fault-injection table (signal_end_test.cpp), which
// sends each of its signals at a prompt too: SIGIO and the real-time signals also end the
// process by default.
std::vector<SignalCase> EndingSignals() {
  return {{"IO", SIGIO}, {"RTMIN", SIGRTMIN}, {"RTMIN_1", SIGRTMIN + 1}, {"RTMAX", SIGRTMAX}};
}

// Several of these signals dump core by default; no test leaves a core file behind.
void NoCoreFiles() {
  const rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
}

class EndingSignalTest : public testing::TestWithParam<std::tuple<std::string_view, SignalCase>> {
 protected:
  void SetUp() override {
    NoCoreFiles();
    MakeFolders(dir_.Path(), {"games/cards"});
  }
  TempDir dir_;
  PtyTerminal terminal_;
};

TEST_P(EndingSignalTest, GivesTheTerminalBackAndEndsByTheSignal) {
  const int signal = std::get<1>(GetParam()).signal;
  terminal_.Start(ProgramLaunch(std::get<0>(GetParam()), dir_.Path(), {}, DefaultEnvironment()));
  ASSERT_TRUE(WaitForPrompt(terminal_, kOldPathPrompt));
  terminal_.Signal(signal);
  ASSERT_TRUE(terminal_.WaitForExit());
  EXPECT_EQ(terminal_.Exit(), ExitStatus::Signal(signal)) << strsignal(signal);
  EXPECT_TRUE(TerminalGivenBack(terminal_));
  EXPECT_EQ(EntriesOf(dir_.Path() / "games"), std::vector<std::string>{"cards"});
}

INSTANTIATE_TEST_SUITE_P(Programs, EndingSignalTest,
                         testing::Combine(testing::ValuesIn(kPrograms),
                                          testing::ValuesIn(EndingSignals())),
                         ProgramAndCaseName());

class TerminalGoneTest : public testing::TestWithParam<std::string_view> {
 protected:
  void SetUp() override { MakeFolders(dir_.Path(), {"games/cards"}); }
  TempDir dir_;
  PtyTerminal terminal_;
};

// Started with SIGHUP blocked, the program never receives the hang-up that the kernel sends
// when the terminal closes; it finds the terminal gone itself and ends as SIGHUP would.
TEST_P(TerminalGoneTest, HangUpWhileSigHupIsBlockedEndsTheProgramBySigHup) {
  Launch launch = ProgramLaunch(GetParam(), dir_.Path(), {}, DefaultEnvironment());
  launch.blockedSignals = {SIGHUP};
  terminal_.Start(launch);
  ASSERT_TRUE(WaitForPrompt(terminal_, kOldPathPrompt));
  terminal_.HangUp();
  ASSERT_TRUE(terminal_.WaitForExit());
  EXPECT_EQ(terminal_.Exit(), ExitStatus::Signal(SIGHUP));
}

// The same during the end key wait, after the break key.
TEST_P(TerminalGoneTest, HangUpDuringTheEndKeyWaitEndsTheProgram) {
  Launch launch = ProgramLaunch(GetParam(), dir_.Path(), {}, DefaultEnvironment());
  launch.blockedSignals = {SIGHUP};
  terminal_.Start(launch);
  ASSERT_TRUE(WaitForPrompt(terminal_, kOldPathPrompt));
  terminal_.Char('c', VTERM_MOD_CTRL);
  ASSERT_TRUE(terminal_.WaitForText(kHitAnyKey));
  terminal_.HangUp();
  ASSERT_TRUE(terminal_.WaitForExit());
  EXPECT_EQ(terminal_.Exit(), ExitStatus::Signal(SIGHUP));
}

// Started under nohup (SIGHUP ignored), a hang-up sent by another process does not end the
// program; the terminal's own hang-up still does.
TEST_P(TerminalGoneTest, UnderNohupASentHangUpIsIgnored) {
  Launch launch = ProgramLaunch(GetParam(), dir_.Path(), {}, DefaultEnvironment());
  launch.ignoredSignals = {SIGHUP};
  terminal_.Start(launch);
  ASSERT_TRUE(WaitForPrompt(terminal_, kOldPathPrompt));
  terminal_.Signal(SIGHUP);
  Answer(terminal_, "c:\\games\\cards");
  ASSERT_TRUE(WaitForPrompt(terminal_, kConfirmOld));
  terminal_.HangUp();
  ASSERT_TRUE(terminal_.WaitForExit());
  EXPECT_EQ(terminal_.Exit(), ExitStatus::Signal(SIGHUP));
}

INSTANTIATE_TEST_SUITE_P(Programs, TerminalGoneTest, testing::ValuesIn(kPrograms),
                         [](const auto& test) { return ProgramLabel(test.param); });

class FileSizeLimitTest : public testing::TestWithParam<std::string_view> {
 protected:
  // A whole rename in a fresh folder, its transcript written to a file under the limit (0: none),
  // while the terminal stays the controlling terminal; the output written.
  std::string RenameWritingUpTo(rlim_t limit) {
    const TempDir dir;
    MakeFolders(dir.Path(), {"games/cards"});
    Launch launch = ProgramLaunch(GetParam(), dir.Path(), {}, DefaultEnvironment());
    launch.fileSizeLimit = limit;
    launch.ignoredSignals = {SIGXFSZ};
    RedirectedRun run({launch, "c:\\games\\cards\r\ny\r\nc:\\games\\solitaire\r\ny\r\n", true});
    EXPECT_TRUE(run.Terminal().WaitForExit());
    EXPECT_EQ(run.Terminal().Exit(), ExitStatus::Code(0));
    EXPECT_EQ(EntriesOf(dir.Path() / "games"), std::vector<std::string>{"SOLITAIR.E"});
    return run.Output();
  }
};

// Started with SIGXFSZ ignored, the program keeps it ignored: its output past the limit is lost,
// as output that fails is, and the dialogue goes on to the rename.
TEST_P(FileSizeLimitTest, AnIgnoredFileSizeSignalStaysIgnored) {
  constexpr rlim_t kLimit = 100;
  const std::string whole = RenameWritingUpTo(0);
  ASSERT_GT(whole.size(), kLimit);
  EXPECT_EQ(RenameWritingUpTo(kLimit), whole.substr(0, kLimit));
}

INSTANTIATE_TEST_SUITE_P(Programs, FileSizeLimitTest, testing::ValuesIn(kPrograms),
                         [](const auto& test) { return ProgramLabel(test.param); });

}  // namespace
}  // namespace renfold::test
