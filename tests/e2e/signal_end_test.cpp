// Every signal whose default action ends the process, sent at a prompt by the test or
// delivered by strace at the rename or inside a screen write: the terminal is given back, the
// program ends by that very signal (its parent sees it), and the tree is as it was, or renamed
// as asked when the rename was already done.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <string>
#include <tuple>

#include "dialogue_rows.h"
#include "file_tree.h"
#include "injected_run.h"
#include "program_support.h"
#include "pty_terminal.h"
#include "screen_expectation.h"
#include "strace_launch.h"

namespace renfold::test {
namespace {

struct EndingSignal {
  const char* name;
  int number;
};

void PrintTo(const EndingSignal& signal, std::ostream* out) {
  *out << signal.name;
}

const EndingSignal kSignals[] = {
    {"SIGHUP", SIGHUP},       {"SIGTERM", SIGTERM}, {"SIGQUIT", SIGQUIT},     {"SIGUSR1", SIGUSR1},
    {"SIGUSR2", SIGUSR2},     {"SIGALRM", SIGALRM}, {"SIGVTALRM", SIGVTALRM}, {"SIGPROF", SIGPROF},
    {"SIGXCPU", SIGXCPU},     {"SIGXFSZ", SIGXFSZ}, {"SIGSYS", SIGSYS},       {"SIGTRAP", SIGTRAP},
    {"SIGSTKFLT", SIGSTKFLT}, {"SIGPWR", SIGPWR},
};

enum class Moment {
  AtThePrompt,     // sent by the test while the program waits for a key
  AtTheRename,     // delivered as the rename's system call returns
  InAScreenWrite,  // delivered as a write of the banner to the terminal returns
};

std::string MomentName(Moment moment) {
  switch (moment) {
    case Moment::AtThePrompt:
      return "AtThePrompt";
    case Moment::AtTheRename:
      return "AtTheRename";
    case Moment::InAScreenWrite:
      return "InAScreenWrite";
  }
  return "";
}
void PrintTo(Moment moment, std::ostream* out) {
  *out << MomentName(moment);
}

const std::string kOldPath = "c:\\games\\cards";
const std::string kNewPath = "c:\\games\\solitaire";

class SignalEndTest
    : public InjectedRunTest,
      public testing::TestWithParam<std::tuple<std::string_view, EndingSignal, Moment>> {
 protected:
  std::string_view Program() const { return std::get<0>(GetParam()); }
  const EndingSignal& Signal() const { return std::get<1>(GetParam()); }
  Moment When() const { return std::get<2>(GetParam()); }

  // A core dump of the signals that make one would land in the tree, the program's folder.
  void SetUp() override {
    ASSERT_EQ(getrlimit(RLIMIT_CORE, &savedCoreLimit_), 0);
    rlimit none = savedCoreLimit_;
    none.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_CORE, &none), 0);
  }
  void TearDown() override { setrlimit(RLIMIT_CORE, &savedCoreLimit_); }

  void Start() {
    const std::string action = std::string("signal=") + Signal().name;
    switch (When()) {
      case Moment::AtThePrompt:
        terminal_.Start(ProgramLaunch(Program(), Tree(), {}, DefaultEnvironment()));
        break;
      case Moment::AtTheRename:
        StartUnderStrace(terminal_, Program(), {{{"renameat2", action, "1"}}, {Games()}});
        break;
      case Moment::InAScreenWrite:
        StartUnderStrace(terminal_, Program(), {{{"write", action, "2"}}, {"/dev/tty"}});
        break;
    }
  }

  rlimit savedCoreLimit_{};
  PtyTerminal terminal_;
};

TEST_P(SignalEndTest, GivesTheTerminalBackAndEndsByTheSignal) {
  ASSERT_NO_FATAL_FAILURE(Start());
  switch (When()) {
    case Moment::AtThePrompt:
      ASSERT_TRUE(WaitForPrompt(terminal_, kOldPathPrompt));
      terminal_.Signal(Signal().number);
      ASSERT_TRUE(terminal_.WaitForExit());
      // Nothing more is shown.
      EXPECT_TRUE(RowsAre(terminal_, 1, Join({BannerRows(), OldPathQuestionRows()}),
                          ColourMode::Ansi16, true));
      EXPECT_EQ(TreeOf(Tree()), TreeBefore());
      break;
    case Moment::AtTheRename: {
      ASSERT_TRUE(AnswerAttempt(terminal_, kOldPath, kNewPath));
      ASSERT_TRUE(terminal_.WaitForExit(kTracedWait));
      // The rename was done when the signal came; the result line never is. The echo of the
      // last reply may still have been waiting to be written: the final row is read as text.
      std::vector<ExpectedRow> rows =
          Join({BannerRows(), OldPathQuestionRows(kOldPath), AttemptRows(kOldPath, kNewPath)});
      rows.pop_back();
      EXPECT_TRUE(RowsAre(terminal_, 1, rows, ColourMode::Ansi16));
      const int finalRow = static_cast<int>(rows.size()) + 1;
      EXPECT_EQ(
          terminal_.RowText(finalRow).rfind(kConfirmFinal.substr(0, kConfirmFinal.size() - 1), 0),
          0u)
          << terminal_.Dump();
      for (int row = finalRow + 1; row <= terminal_.Rows(); ++row) {
        EXPECT_EQ(terminal_.RowText(row), "") << terminal_.Dump();
      }
      EXPECT_EQ(TreeOf(Tree()), WithEntryRenamed(TreeBefore(), "games/cards", "games/SOLITAIR.E"));
      break;
    }
    case Moment::InAScreenWrite:
      ASSERT_TRUE(terminal_.WaitForExit(kTracedWait));
      EXPECT_EQ(TreeOf(Tree()), TreeBefore());
      break;
  }
  EXPECT_EQ(terminal_.Exit(), ExitStatus::Signal(Signal().number));
  EXPECT_TRUE(TerminalGivenBack(terminal_));
  if (When() != Moment::AtThePrompt) {
    EXPECT_TRUE(SignalledAfter(TraceFile(), When() == Moment::AtTheRename ? "renameat2" : "write",
                               Signal().name));
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, SignalEndTest,
                         testing::Combine(testing::ValuesIn(kPrograms), testing::ValuesIn(kSignals),
                                          testing::Values(Moment::AtThePrompt, Moment::AtTheRename,
                                                          Moment::InAScreenWrite)),
                         [](const auto& test) {
                           return ProgramLabel(std::get<0>(test.param)) + "_" +
                                  std::get<1>(test.param).name + "_" +
                                  MomentName(std::get<2>(test.param));
                         });

}  // namespace
}  // namespace renfold::test
