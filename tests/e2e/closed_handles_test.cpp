// Started with standard descriptors closed. Without a controlling terminal (as by
// `setsid -w renfold <&- >out`) the program takes the closed ones for /dev/null, so it ends as
// with an empty input instead of reading its own wake pipe for ever; with a terminal, the
// terminal takes the closed sides and the dialogue runs on it.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "dialogue_rows.h"
#include "program_support.h"
#include "pty_terminal.h"
#include "redirected_run.h"
#include "spawn.h"
#include "unique_fd.h"

namespace renfold::test {
namespace {

// A program run in a session of its own, without a controlling terminal.
class DetachedProgram {
 public:
  explicit DetachedProgram(const Launch& launch)
      : pid_(SpawnWithoutTerminal(launch)),
        pidfd_(static_cast<int>(syscall(SYS_pidfd_open, pid_, 0))) {}
  ~DetachedProgram() {
    if (exit_) return;
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  DetachedProgram(const DetachedProgram&) = delete;
  DetachedProgram& operator=(const DetachedProgram&) = delete;

  testing::AssertionResult WaitForExit(std::chrono::milliseconds timeout = kDefaultWait) {
    pollfd ended{pidfd_.Get(), POLLIN, 0};
    int ready = 0;
    do {
      ready = poll(&ended, 1, static_cast<int>(timeout.count()));
    } while (ready < 0 && errno == EINTR);
    int status = 0;
    if (ready <= 0 || waitpid(pid_, &status, 0) != pid_) {
      return testing::AssertionFailure()
             << "the program did not end within " << timeout.count() << " ms";
    }
    exit_ = WIFEXITED(status) ? ExitStatus::Code(WEXITSTATUS(status))
                              : ExitStatus::Signal(WTERMSIG(status));
    return testing::AssertionSuccess();
  }
  const std::optional<ExitStatus>& Exit() const { return exit_; }

 private:
  pid_t pid_;
  UniqueFd pidfd_;
  std::optional<ExitStatus> exit_;
};

const std::string kEndOfInputReport =
    "\r\nInput past end of file in line No line number in module RFLD     at address "
    "[0-9A-F]{4}:[0-9A-F]{4}\r\n";

struct ClosedCase {
  const char* name;
  std::vector<int> closed;
  std::optional<std::string> input;  // standard input's bytes, when it is not closed
  bool outputSeen;                   // standard output goes into a file the test reads
  bool renames;
};
void PrintTo(const ClosedCase& closedCase, std::ostream* out) {
  *out << closedCase.name;
}

const std::string kWholeRun = "c:\\games\\cards\r\ny\r\nc:\\games\\solitaire\r\ny\r\n";

std::vector<ClosedCase> ClosedCases() {
  return {
      {"Input", {0}, std::nullopt, true, false},
      {"InputAndError", {0, 2}, std::nullopt, true, false},
      {"InputAndOutput", {0, 1}, std::nullopt, false, false},
      {"All", {0, 1, 2}, std::nullopt, false, false},
      {"Output", {1}, kWholeRun, false, true},
  };
}

class ClosedHandlesTest : public testing::TestWithParam<std::tuple<std::string_view, ClosedCase>> {
 protected:
  const ClosedCase& Case() const { return std::get<1>(GetParam()); }
  TempDir dir_;
};

TEST_P(ClosedHandlesTest, EndsAsWithAnEmptyInputOrRunsThrough) {
  MakeFolders(dir_.Path(), {"games/cards"});
  Launch launch = ProgramLaunch(std::get<0>(GetParam()), dir_.Path(), {}, DefaultEnvironment());
  launch.closedFds = Case().closed;
  UniqueFd input;
  UniqueFd output;
  if (Case().input) {
    input = FileHolding(*Case().input);
    launch.stdinFd = input.Get();
  }
  if (Case().outputSeen) {
    output = MemoryFile("renfold-stdout");
    launch.stdoutFd = output.Get();
  }
  DetachedProgram program(launch);
  ASSERT_TRUE(program.WaitForExit());
  EXPECT_EQ(program.Exit(), ExitStatus::Code(0));
  if (Case().outputSeen) {
    const std::string written = ContentsOf(output.Get());
    EXPECT_EQ(written.rfind("RENFOLD Directory Renaming Utility", 0), 0U) << written;
    EXPECT_TRUE(std::regex_search(written, std::regex(kEndOfInputReport + "$"))) << written;
  }
  const std::vector<std::string> expected{Case().renames ? "SOLITAIR.E" : "cards"};
  EXPECT_EQ(EntriesOf(dir_.Path() / "games"), expected);
}

INSTANTIATE_TEST_SUITE_P(Programs, ClosedHandlesTest,
                         testing::Combine(testing::ValuesIn(kPrograms),
                                          testing::ValuesIn(ClosedCases())),
                         ProgramAndCaseName());

class ClosedHandlesOnATerminalTest
    : public testing::TestWithParam<std::tuple<std::string_view, ClosedCase>> {
 protected:
  TempDir dir_;
  PtyTerminal terminal_;
};

TEST_P(ClosedHandlesOnATerminalTest, TheTerminalTakesTheClosedSides) {
  MakeFolders(dir_.Path(), {"games/cards"});
  Launch launch = ProgramLaunch(std::get<0>(GetParam()), dir_.Path(), {}, DefaultEnvironment());
  launch.closedFds = std::get<1>(GetParam()).closed;
  terminal_.Start(launch);
  // The prompt on the screen and the keys read from the terminal: both handles are the console,
  // so the break ends with the key wait. (Standard error stays open: with every descriptor of
  // the pseudo-terminal closed for a moment, the harness would take it for the program's end.)
  ASSERT_TRUE(WaitForPrompt(terminal_, kOldPathPrompt));
  terminal_.Type("c:\\games");
  ASSERT_TRUE(terminal_.WaitForText(std::string(kOldPathPrompt) + "c:\\games"));
  terminal_.Char('c', VTERM_MOD_CTRL);
  ASSERT_TRUE(terminal_.WaitForText(kHitAnyKey));
  ASSERT_TRUE(PressKeyUntilExit(terminal_));
  EXPECT_EQ(terminal_.Exit(), ExitStatus::Code(0));
  EXPECT_TRUE(TerminalGivenBack(terminal_));
  EXPECT_EQ(EntriesOf(dir_.Path() / "games"), std::vector<std::string>{"cards"});
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ClosedHandlesOnATerminalTest,
    testing::Combine(testing::ValuesIn(kPrograms),
                     testing::Values(ClosedCase{"Input", {0}, std::nullopt, false, false},
                                     ClosedCase{"Output", {1}, std::nullopt, false, false},
                                     ClosedCase{
                                         "InputAndOutput", {0, 1}, std::nullopt, false, false})),
    ProgramAndCaseName());

}  // namespace
}  // namespace renfold::test
