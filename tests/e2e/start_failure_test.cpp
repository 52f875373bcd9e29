// A start that fails before the dialogue begins leaves the terminal as it was and ends with the
// reason on standard error and status 1.
#include <gtest/gtest.h>

#include <string>

#include "program_support.h"
#include "pty_terminal.h"

namespace renfold::test {
namespace {

class StartFailureTest : public TerminalRunTest, public testing::TestWithParam<std::string_view> {};

// Standard input, output and error and the terminal take the four descriptors allowed: the
// keyboard's wake pipe cannot be made.
TEST_P(StartFailureTest, NoDescriptorLeftForTheWakePipe) {
#ifdef RENFOLD_SANITIZED_PROGRAMS
  // The undefined-behaviour sanitizer tests memory through a pipe of its own, which it cannot
  // make here: it reports a bad object where there is none.
  GTEST_SKIP() << "the sanitizers need descriptors of their own";
#endif
  Launch launch = ProgramLaunch(GetParam(), dir_.Path(), {}, DefaultEnvironment());
  launch.openFileLimit = 4;
  terminal_.Start(launch);
  ASSERT_TRUE(terminal_.WaitForExit());
  EXPECT_EQ(terminal_.Exit(), ExitStatus::Code(1));
  // The program's path comes first, and may be long enough to wrap.
  EXPECT_TRUE(terminal_.WrappedTextContains("wake pipe: Too many open files")) << terminal_.Dump();
  EXPECT_TRUE(ModesAsBefore(terminal_));
}

INSTANTIATE_TEST_SUITE_P(Programs, StartFailureTest, testing::ValuesIn(kPrograms),
                         [](const auto& test) { return ProgramLabel(test.param); });

}  // namespace
}  // namespace renfold::test
