// Reads and writes of the real programs made to fail under strace: a call that is only
// interrupted or would block is made again and nothing is lost; a failed or a null write of
// the output loses that output but never stops or spins the run; a read error ends a
// redirected input like its end, and on the terminal it ends the program as a hang-up does.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <tuple>

#include "dialogue_rows.h"
#include "file_tree.h"
#include "injected_run.h"
#include "program_support.h"
#include "pty_terminal.h"
#include "screen_expectation.h"
#include "strace_launch.h"
#include "transcript_patterns.h"
#include "unique_fd.h"

namespace renfold::test {
namespace {

const std::string kOldPath = "c:\\games\\cards";
const std::string kNewPath = "c:\\games\\solitaire";

std::vector<std::string> Renamed(const std::vector<std::string>& tree) {
  return WithEntryRenamed(tree, "games/cards", "games/SOLITAIR.E");
}

std::string Tampered(const char* call, const std::string& result) {
  return std::string("^") + call + R"(\(.*\)\s+= )" + result;
}

std::string ContentOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---- Standard input and output redirected to files --------------------------------------

enum class Handle { Input, Output };

enum class RedirectedOutcome {
  WholeRun,        // every byte written as without the fault, and renamed
  NothingWritten,  // the output is lost, the run goes on: renamed
  InputEnds,       // the read error ends the input in the first reply: the fatal report
  InputEndsLast,   // the read error ends the input in the last reply: the fatal report, no rename
};

struct RedirectedIoCase {
  const char* name;
  Handle handle;  // whose file's calls are made to fail
  Injection injection;
  RedirectedOutcome outcome;
  std::string tampered;
};

void PrintTo(const RedirectedIoCase& fault, std::ostream* out) {
  *out << fault.name;
}

const RedirectedIoCase kRedirectedCases[] = {
    {"ReadsInterrupted",
     Handle::Input,
     {"read", "error=EINTR", "1..3"},
     RedirectedOutcome::WholeRun,
     Tampered("read", "-1 EINTR")},
    {"ReadWouldBlock",
     Handle::Input,
     {"read", "error=EAGAIN", "2"},
     RedirectedOutcome::WholeRun,
     Tampered("read", "-1 EAGAIN")},
    {"ReadErrorInTheFirstReply",
     Handle::Input,
     {"read", "error=EIO", "1"},
     RedirectedOutcome::InputEnds,
     Tampered("read", "-1 EIO")},
    // A file is read a block per reply: the fourth read is the last reply's.
    {"ReadErrorInTheLastReply",
     Handle::Input,
     {"read", "error=EIO", "4"},
     RedirectedOutcome::InputEndsLast,
     Tampered("read", "-1 EIO")},
    {"WritesInterrupted",
     Handle::Output,
     {"write", "error=EINTR", "1..3"},
     RedirectedOutcome::WholeRun,
     Tampered("write", "-1 EINTR")},
    {"WriteWouldBlock",
     Handle::Output,
     {"write", "error=EAGAIN", "1"},
     RedirectedOutcome::WholeRun,
     Tampered("write", "-1 EAGAIN")},
    {"EveryWriteFails",
     Handle::Output,
     {"write", "error=EIO", ""},
     RedirectedOutcome::NothingWritten,
     Tampered("write", "-1 EIO")},
    {"EveryWriteFindsTheDiskFull",
     Handle::Output,
     {"write", "error=ENOSPC", ""},
     RedirectedOutcome::NothingWritten,
     Tampered("write", "-1 ENOSPC")},
    // A write that takes no byte is no progress: taken as a failure, not made again for ever.
    {"EveryWriteWritesNothing",
     Handle::Output,
     {"write", "retval=0", ""},
     RedirectedOutcome::NothingWritten,
     Tampered("write", "0 \\(INJECTED")},
};

class RedirectedIoFaultTest
    : public InjectedRunTest,
      public testing::TestWithParam<std::tuple<std::string_view, RedirectedIoCase>> {
 protected:
  const RedirectedIoCase& Case() const { return std::get<1>(GetParam()); }

  void SetUp() override {
    WriteFile(Scratch("stdin"), kOldPath + "\r\ny\r\n" + kNewPath + "\r\ny\r\n");
    input_ = UniqueFd(open(Scratch("stdin").c_str(), O_RDONLY | O_CLOEXEC));
    output_ =
        UniqueFd(open(Scratch("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    ASSERT_TRUE(input_.Valid() && output_.Valid());
    const std::filesystem::path target =
        Scratch(Case().handle == Handle::Input ? "stdin" : "stdout");
    ASSERT_NO_FATAL_FAILURE(StartUnderStrace(terminal_, std::get<0>(GetParam()),
                                             {{Case().injection}, {target}}, input_.Get(),
                                             output_.Get()));
  }

  UniqueFd input_;
  UniqueFd output_;
  PtyTerminal terminal_;
};

TEST_P(RedirectedIoFaultTest, EndsByItselfWithTheOutputAndTheTreeAsExpected) {
  ASSERT_TRUE(terminal_.WaitForExit(kTracedWait));
  EXPECT_EQ(terminal_.Exit(), ExitStatus::Code(0));
  const std::string output = ContentOf(Scratch("stdout"));
  switch (Case().outcome) {
    case RedirectedOutcome::WholeRun:
      EXPECT_TRUE(OutputMatchesPattern(output, transcript::WholeRun()));
      EXPECT_EQ(TreeOf(Tree()), Renamed(TreeBefore()));
      break;
    case RedirectedOutcome::NothingWritten:
      EXPECT_EQ(output, "");
      EXPECT_EQ(TreeOf(Tree()), Renamed(TreeBefore()));
      break;
    case RedirectedOutcome::InputEnds:
      EXPECT_TRUE(OutputMatchesPattern(
          output, transcript::Banner() + transcript::AskOldPath() + transcript::InputPastEnd()));
      EXPECT_EQ(TreeOf(Tree()), TreeBefore());
      break;
    case RedirectedOutcome::InputEndsLast:
      EXPECT_TRUE(OutputMatchesPattern(
          output, transcript::Banner() + transcript::AskOldPath() + transcript::Reply(kOldPath) +
                      transcript::ConfirmOldPath() + transcript::Reply("y") +
                      transcript::AskNewPath() + transcript::Reply(kNewPath) +
                      transcript::ConfirmRename() + transcript::InputPastEnd()));
      EXPECT_EQ(TreeOf(Tree()), TreeBefore());
      break;
  }
  // Neither handle is the console: nothing is shown on the screen.
  for (int row = 1; row <= terminal_.Rows(); ++row) {
    EXPECT_EQ(terminal_.RowText(row), "") << terminal_.Dump();
  }
  EXPECT_TRUE(ModesAsBefore(terminal_));
  EXPECT_TRUE(InjectedInto(TraceFile(), {Case().tampered}));
}

INSTANTIATE_TEST_SUITE_P(Programs, RedirectedIoFaultTest,
                         testing::Combine(testing::ValuesIn(kPrograms),
                                          testing::ValuesIn(kRedirectedCases)),
                         ProgramAndCaseName());

// ---- The terminal's reads and writes ------------------------------------------------------

enum class ConsoleOutcome {
  Renames,        // the dialogue as without the fault
  RenamesUnseen,  // nothing reaches the screen; the replies typed ahead still rename
  HangsUp,        // the terminal counts as gone: the end of a hang-up, tree unchanged
};

struct ConsoleIoCase {
  const char* name;
  Injection injection;  // on the calls on /dev/tty
  ConsoleOutcome outcome;
  std::string tampered;
};

void PrintTo(const ConsoleIoCase& fault, std::ostream* out) {
  *out << fault.name;
}

// The program's first read of the terminal takes the answers to its start queries (cursor
// position, device attributes); the second is the first key typed.
const ConsoleIoCase kConsoleCases[] = {
    {"KeyReadInterrupted",
     {"read", "error=EINTR", "2"},
     ConsoleOutcome::Renames,
     Tampered("read", "-1 EINTR")},
    {"KeyReadWouldBlock",
     {"read", "error=EAGAIN", "2"},
     ConsoleOutcome::Renames,
     Tampered("read", "-1 EAGAIN")},
    {"KeyReadFails",
     {"read", "error=EIO", "2+"},
     ConsoleOutcome::HangsUp,
     Tampered("read", "-1 EIO")},
    {"KeyReadFindsTheEnd",
     {"read", "retval=0", "2+"},
     ConsoleOutcome::HangsUp,
     Tampered("read", "0 \\(INJECTED")},
    {"ScreenWritesInterrupted",
     {"write", "error=EINTR", "1..4"},
     ConsoleOutcome::Renames,
     Tampered("write", "-1 EINTR")},
    {"EveryScreenWriteFails",
     {"write", "error=EIO", ""},
     ConsoleOutcome::RenamesUnseen,
     Tampered("write", "-1 EIO")},
    {"EveryScreenWriteWritesNothing",
     {"write", "retval=0", ""},
     ConsoleOutcome::RenamesUnseen,
     Tampered("write", "0 \\(INJECTED")},
};

class ConsoleIoFaultTest
    : public InjectedRunTest,
      public testing::TestWithParam<std::tuple<std::string_view, ConsoleIoCase>> {
 protected:
  const ConsoleIoCase& Case() const { return std::get<1>(GetParam()); }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(
        StartUnderStrace(terminal_, std::get<0>(GetParam()), {{Case().injection}, {"/dev/tty"}}));
  }

  // The trace's first read of the terminal got the answers to the start queries (the cursor
  // report, then the device attributes): the second is the key's.
  testing::AssertionResult FirstReadWasTheCursorReport() const {
    static const std::regex kReport(
        R"(^read\(\d+, "\\33\[\d+;\d+R\\33\[\?[\d;]*c", \d+\)\s+= \d+$)");
    for (const std::string& line : TracedCalls(TraceFile())) {
      if (line.rfind("read(", 0) != 0) continue;
      if (std::regex_search(line, kReport)) return testing::AssertionSuccess();
      return testing::AssertionFailure() << "the first read of the terminal was " << line;
    }
    return testing::AssertionFailure() << "no read of the terminal in the trace";
  }

  PtyTerminal terminal_;
};

TEST_P(ConsoleIoFaultTest, EndsAsExpectedAndGivesTheTerminalBack) {
  switch (Case().outcome) {
    case ConsoleOutcome::Renames:
      ASSERT_TRUE(AnswerAttempt(terminal_, kOldPath, kNewPath));
      ASSERT_TRUE(terminal_.WaitForExit(kTracedWait));
      EXPECT_EQ(terminal_.Exit(), ExitStatus::Code(0));
      EXPECT_TRUE(RowsAre(terminal_, 1,
                          Join({BannerRows(),
                                OldPathQuestionRows(kOldPath),
                                AttemptRows(kOldPath, kNewPath),
                                {Row(Shown(kOldPath) + " renamed " + Shown(kNewPath), kMagenta)}}),
                          ColourMode::Ansi16, true));
      EXPECT_EQ(TreeOf(Tree()), Renamed(TreeBefore()));
      break;
    case ConsoleOutcome::RenamesUnseen:
      // Once in raw mode the keys are the program's, not the terminal driver's.
      ASSERT_TRUE(
          terminal_.WaitFor([&] { return !SameModes(terminal_.Modes(), terminal_.InitialModes()); },
                            "the terminal in raw mode", kTracedWait));
      for (const std::string& reply : {kOldPath, std::string("y"), kNewPath, std::string("y")}) {
        Answer(terminal_, reply);
      }
      ASSERT_TRUE(terminal_.WaitForExit(kTracedWait));
      EXPECT_EQ(terminal_.Exit(), ExitStatus::Code(0));
      EXPECT_TRUE(RowsAre(terminal_, 1, {}, ColourMode::Ansi16, true));
      EXPECT_EQ(TreeOf(Tree()), Renamed(TreeBefore()));
      break;
    case ConsoleOutcome::HangsUp:
      ASSERT_TRUE(WaitForPrompt(terminal_, kOldPathPrompt));
      terminal_.Type("c");
      ASSERT_TRUE(terminal_.WaitForExit(kTracedWait));
      EXPECT_EQ(terminal_.Exit(), ExitStatus::Signal(SIGHUP));
      EXPECT_TRUE(RowsAre(terminal_, 1, Join({BannerRows(), OldPathQuestionRows()}),
                          ColourMode::Ansi16, true));
      EXPECT_EQ(TreeOf(Tree()), TreeBefore());
      break;
  }
  if (Case().injection.calls == "read") {
    EXPECT_TRUE(FirstReadWasTheCursorReport());
  }
  EXPECT_TRUE(TerminalGivenBack(terminal_));
  EXPECT_TRUE(InjectedInto(TraceFile(), {Case().tampered}));
}

INSTANTIATE_TEST_SUITE_P(Programs, ConsoleIoFaultTest,
                         testing::Combine(testing::ValuesIn(kPrograms),
                                          testing::ValuesIn(kConsoleCases)),
                         ProgramAndCaseName());

}  // namespace
}  // namespace renfold::test
