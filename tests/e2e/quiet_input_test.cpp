// Standard input a pipe that stays quiet (its writer neither writes nor closes it), as a FIFO
// whose writer is still to come: the break (SIGINT) and a divide-error fault sent by another
// process (SIGFPE) act at once, while the prompt waits for the next byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <tuple>

#include "program_support.h"
#include "pty_terminal.h"
#include "redirected_run.h"
#include "tests/support/dialogue_texts.h"
#include "transcript_patterns.h"
#include "unique_fd.h"

namespace renfold::test {
namespace {

struct QuietCase {
  const char* name;
  int signal;
  std::string end;  // the pattern of what the output ends with
};
void PrintTo(const QuietCase& quiet, std::ostream* out) {
  *out << quiet.name;
}

const QuietCase kCases[] = {
    {"Interrupt", SIGINT, Literally("*Break*")},
    {"DivideError", SIGFPE,
     Literally("\r\nUnprintable error in line No line number in module RFLD     at address ") +
         "[0-9A-F]{4}:[0-9A-F]{4}" + Literally("\r\n")},
};

class QuietInputTest : public testing::TestWithParam<std::tuple<std::string_view, QuietCase>> {
 protected:
  const QuietCase& Case() const { return std::get<1>(GetParam()); }
  TempDir dir_;
};

TEST_P(QuietInputTest, TheSignalActsWhileTheReadWaits) {
  MakeFolders(dir_.Path(), {"games/cards"});
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  const UniqueFd readEnd(ends[0]);
  const UniqueFd writeEnd(ends[1]);  // held open and silent until the end of the test
  RedirectedRun::Options options;
  options.launch = ProgramLaunch(std::get<0>(GetParam()), dir_.Path(), {}, DefaultEnvironment());
  options.inputFd = readEnd.Get();
  RedirectedRun run(options);
  ASSERT_TRUE(run.WaitForOutputEnding(kOldPathPrompt, "the old-path prompt in the output file"));
  run.Terminal().Signal(Case().signal);
  ASSERT_TRUE(run.Terminal().WaitForExit());
  EXPECT_EQ(run.Terminal().Exit(), ExitStatus::Code(0));
  EXPECT_TRUE(OutputMatchesPattern(run.Output(),
                                   transcript::Banner() + transcript::AskOldPath() + Case().end));
  EXPECT_EQ(EntriesOf(dir_.Path() / "games"), std::vector<std::string>{"cards"});
}

INSTANTIATE_TEST_SUITE_P(Programs, QuietInputTest,
                         testing::Combine(testing::ValuesIn(kPrograms), testing::ValuesIn(kCases)),
                         ProgramAndCaseName());

}  // namespace
}  // namespace renfold::test
