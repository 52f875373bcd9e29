// The terminal goes away while the program waits for a key: it ends as a hang-up ends it, also
// when it was started with the hang-up signal ignored (as under nohup) or blocked by its parent,
// and the tree is as it was.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <tuple>

#include "dialogue_rows.h"
#include "file_tree.h"
#include "program_support.h"
#include "pty_terminal.h"

namespace renfold::e2e {
namespace {

struct HangUpCase {
  const char* name;
  std::vector<std::string> envOptions;  // how env(1) starts the program
};

void PrintTo(const HangUpCase& hangUp, std::ostream* out) {
  *out << hangUp.name;
}

const HangUpCase kCases[] = {
    {"SignalAsInherited", {}},
    {"SignalIgnored", {"--ignore-signal=HUP"}},
    {"SignalBlocked", {"--block-signal=HUP"}},
};

class HangUpTest : public testing::TestWithParam<std::tuple<std::string_view, HangUpCase>> {
 protected:
  TempDir dir_;
  PtyTerminal terminal_;
};

TEST_P(HangUpTest, EndsAsByAHangUpAndChangesNothing) {
  MakeFolders(dir_.Path(), {"games/cards"});
  const std::vector<std::string> before = TreeOf(dir_.Path());
  Launch launch = ProgramLaunch(std::get<0>(GetParam()), dir_.Path(), {}, DefaultEnvironment());
  std::vector<std::string> args = std::get<1>(GetParam()).envOptions;
  args.push_back(launch.program.string());
  launch.args = std::move(args);
  launch.program = "/usr/bin/env";  // which execs the program: the pid stays the program's
  terminal_.Start(launch);
  ASSERT_TRUE(WaitForPrompt(terminal_, kOldPathPrompt));
  terminal_.HangUp();
  ASSERT_TRUE(terminal_.WaitForExit());
  EXPECT_EQ(terminal_.Exit(), ExitStatus::Signal(SIGHUP));
  EXPECT_EQ(TreeOf(dir_.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(Programs, HangUpTest,
                         testing::Combine(testing::ValuesIn(kPrograms), testing::ValuesIn(kCases)),
                         ProgramAndCaseName());

}  // namespace
}  // namespace renfold::e2e
