// The error trap on a started console: trapped failures go to the handler and print nothing;
// every other failure prints the fatal report and ends with status 0.
#include <gtest/gtest.h>

#include <regex>

#include "console/error_sites.h"
#include "console/error_texts.h"
#include "dialogue/error_sites.h"
#include "tests/inprocess/program_run.h"

namespace renfold::test {
namespace {

using console::TrappedFailure;

// A raising place of the test's own.
constexpr console::ErrorLocation kSite{0x1234, 0xABCD};

// Each test gets a fresh ProgramRun whose console is initialised directly, without StartProgram,
// so single console operations can be called. Do catches the program's end and nothing else: a
// TrappedFailure thrown inside it reaches the test and fails it.
class ErrorTrap : public ::testing::Test {
 protected:
  void SetUp() override {
    run.dos.stdoutIsConsole = false;  // the report lands in the output, no key wait
    run.console.InitConsole();
  }
  ProgramRun run;
};

TEST_F(ErrorTrap, UnarmedFailureEndsWithTheReport) {
  run.Do([&] { run.console.RaiseError(console::error::kPathNotFound, kSite); });
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_TRUE(std::regex_match(
      run.dos.output,
      std::regex("\r\nPath not found in line No line number in module RFLD     at address "
                 "1234:ABCD\r\n")))
      << run.dos.output;
}

TEST_F(ErrorTrap, NumberWithoutTextIsUnprintable) {
  run.Do([&] { run.console.RaiseError(200, kSite); });
  EXPECT_EQ(run.dos.output.substr(0, 23), "\r\nUnprintable error in ");
}

TEST_F(ErrorTrap, ArmedFailureGoesToTheHandlerOnceAndPrintsNothing) {
  int handled = 0;
  run.console.SetErrorTrap([&] { ++handled; });
  run.console.SetErrorTrap([&] { ++handled; });  // arming again changes nothing else
  EXPECT_FALSE(run.console.Trap().handlingError);
  EXPECT_EQ(run.console.Trap().lastError, 0);
  EXPECT_THROW(run.console.RaiseError(console::error::kFileNotFound, kSite), TrappedFailure);
  EXPECT_TRUE(run.console.Trap().handlingError);
  EXPECT_EQ(run.console.Trap().lastError, console::error::kFileNotFound);
  run.console.DispatchTrappedFailure();
  EXPECT_EQ(handled, 1);
  EXPECT_FALSE(run.console.Trap().handlingError);
  EXPECT_EQ(run.dos.output, "");
}

TEST_F(ErrorTrap, FailureWhileTheHandlerRunsIsFatal) {
  run.console.SetErrorTrap([&] { run.console.RaiseError(console::error::kDeviceIoError, kSite); });
  EXPECT_THROW(run.console.RaiseError(console::error::kFileNotFound, kSite), TrappedFailure);
  run.Do([&] { run.console.DispatchTrappedFailure(); });
  EXPECT_TRUE(run.ended);
  EXPECT_NE(run.dos.output.find("Device I/O error in line"), std::string::npos);
}

TEST_F(ErrorTrap, TrapCoversOnlyUntilTheHandlerIsDone) {
  run.console.SetErrorTrap([] {});
  EXPECT_THROW(run.console.RaiseError(console::error::kFileNotFound, kSite), TrappedFailure);
  run.console.DispatchTrappedFailure();
  // A later failure outside a rename, such as the end of redirected input, is reported.
  run.Do([&] { run.console.RaiseError(console::error::kInputPastEndOfFile, kSite); });
  EXPECT_TRUE(run.ended);
  EXPECT_NE(run.dos.output.find("Input past end of file in line"), std::string::npos);
}

TEST_F(ErrorTrap, ReportOnTheConsoleWaitsForAKey) {
  ProgramRun local;
  local.console.InitConsole();
  local.keyboard.Idle().Type("q");
  local.Do([&] { local.console.RaiseError(console::error::kBadFileName, kSite); });
  EXPECT_TRUE(local.ended);
  EXPECT_EQ(local.exitStatus, 0);
  const std::string& out = local.dos.output;
  EXPECT_EQ(out.substr(0, 17), "\r\nBad file name i");
  const std::string tail = "\r\n\r\nHit any key to return to system\r\n";
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  EXPECT_TRUE(local.keyboard.ScriptDone());  // the key was taken
}

TEST(EndKeyWait, KeysTypedBeforeTheFatalReportAreDiscarded) {
  ProgramRun run;
  run.console.InitConsole();
  run.keyboard.Type("early").Idle().Type("k");
  run.Do([&] { run.console.RaiseError(console::error::kBadFileName, kSite); });
  ASSERT_TRUE(run.ended);
  EXPECT_TRUE(run.keyboard.ScriptDone());  // the wait ended on the key typed after the report
}

TEST_F(ErrorTrap, PostedFaultIsReportedAtTheNextBreakPollEvenWithTheTrapArmed) {
  run.console.SetErrorTrap([] {});
  run.console.PostFault(console::error::kDivisionByZero);
  EXPECT_EQ(run.dos.output, "");
  run.Do([&] { run.console.PollKeyboard(); });
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.console.Trap().lastError, console::error::kDivisionByZero);
  EXPECT_EQ(run.console.Trap().errorLocation, console::site::kBreakPoll);
  EXPECT_EQ(run.dos.output.substr(0, 23), "\r\nUnprintable error in ");
}

// A divide error sent from outside while a prompt waits is that prompt's failure.
TEST_F(ErrorTrap, PostedFaultWhileAPromptWaitsIsReportedAtThatPrompt) {
  run.keyboard.Idle().Then([&] { run.console.PostFault(console::error::kDivisionByZero); });
  run.Do([&] { run.console.PromptLine("Q", kSite); });
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.console.Trap().lastError, console::error::kDivisionByZero);
  EXPECT_EQ(run.console.Trap().errorLocation, kSite);
}

TEST(OutOfStringSpace, StorageExhaustedInTheDialogueIsReported) {
  ProgramRun run;
  run.dos.stdoutIsConsole = false;
  run.dos.commandTailOutOfMemory = true;
  run.Run();
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.console.Trap().lastError, console::error::kOutOfStringSpace);
  EXPECT_EQ(run.console.Trap().errorLocation, dialogue::site::kDialogueRun);
  EXPECT_NE(run.dos.output.find("\r\nOut of string space in line No line number in module RFLD"),
            std::string::npos)
      << run.dos.output;
}

// The end of a redirected input at each of the dialogue's four prompts: each prompt is its own
// failing operation, reported at its own place.
TEST(ErrorLocation, EachPromptOfTheDialogueHasItsOwn) {
  struct Case {
    const char* input;
    console::ErrorLocation site;
  };
  const Case inputsEndingAt[] = {
      {"", dialogue::site::kOldPathPrompt},
      {"c:\\games\\cards\r\n", dialogue::site::kOldPathConfirmation},
      {"c:\\games\\cards\r\ny\r\n", dialogue::site::kNewPathPrompt},
      {"c:\\games\\cards\r\ny\r\nc:\\games\\solitaire\r\n", dialogue::site::kFinalConfirmation},
  };
  for (const Case& c : inputsEndingAt) {
    ProgramRun run;
    run.dos.stdoutIsConsole = false;
    run.dos.stdinIsConsole = false;
    run.dos.stdinBytes = c.input;
    run.Run();
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.console.Trap().lastError, console::error::kInputPastEndOfFile) << c.input;
    EXPECT_EQ(run.console.Trap().errorLocation, c.site) << c.input;
  }
}

}  // namespace
}  // namespace renfold::test
