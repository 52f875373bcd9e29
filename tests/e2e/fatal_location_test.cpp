// The location in the fatal report names the failing operation: the end of a redirected input
// at each of the four prompts has its own address (a divide-error fault at a prompt has that
// prompt's), the same on every run of the program and the same in both programs.
#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <set>
#include <string>

#include "dialogue_rows.h"
#include "program_support.h"
#include "pty_terminal.h"
#include "redirected_run.h"

namespace renfold::test {
namespace {

// The standard input that ends at each prompt of the dialogue.
const char* const kInputsEndingAt[] = {
    "",                                                   // the old path
    "c:\\games\\cards\r\n",                               // its confirmation
    "c:\\games\\cards\r\ny\r\n",                          // the new path
    "c:\\games\\cards\r\ny\r\nc:\\games\\solitaire\r\n",  // the final confirmation
};

// The address in a report at the end of the output ("" when there is none).
std::string AddressAtTheEnd(const std::string& output, const char* text) {
  std::smatch address;
  const std::regex report(std::string("\r\n") + text +
                          " in line No line number in module RFLD     at address "
                          "([0-9A-F]{4}:[0-9A-F]{4})\r\n$");
  if (!std::regex_search(output, address, report)) {
    ADD_FAILURE() << "no report of \"" << text << "\" in:\n" << output;
    return "";
  }
  return address[1];
}

// The address in the report of a run of the program with this input.
std::string InputEndAddress(std::string_view program, const TempDir& dir, const char* input) {
  RedirectedRun run({ProgramLaunch(program, dir.Path(), {}, DefaultEnvironment()), input, true});
  EXPECT_TRUE(run.Terminal().WaitForExit());
  EXPECT_EQ(run.Terminal().Exit(), ExitStatus::Code(0));
  return AddressAtTheEnd(run.Output(), "Input past end of file");
}

// The address in the report of the divide-error fault at the old-path prompt.
std::string FaultAddress(std::string_view program, const TempDir& dir) {
  RedirectedRun run(
      {ProgramLaunch(program, dir.Path(), {}, DefaultEnvironment()), std::nullopt, true});
  EXPECT_TRUE(run.WaitForOutputEnding(kOldPathPrompt, "the old-path prompt in the output file"));
  run.Terminal().Signal(SIGFPE);
  EXPECT_TRUE(run.Terminal().WaitForExit());
  return AddressAtTheEnd(run.Output(), "Unprintable error");
}

class FatalLocationTest : public testing::TestWithParam<std::string_view> {
 protected:
  void SetUp() override { MakeFolders(dir_.Path(), {"games/cards"}); }
  std::string ReportedAddress(const char* input) {
    return InputEndAddress(GetParam(), dir_, input);
  }

  TempDir dir_;
};

TEST_P(FatalLocationTest, EachPromptHasItsOwnAddressOnEveryRun) {
  std::set<std::string> addresses;
  for (const char* input : kInputsEndingAt) {
    const std::string first = ReportedAddress(input);
    EXPECT_EQ(ReportedAddress(input), first) << "a second run of \"" << input << "\"";
    addresses.insert(first);
  }
  EXPECT_EQ(addresses.size(), std::size(kInputsEndingAt));
  // A fault while the old-path prompt waits is that prompt's failure.
  EXPECT_EQ(FaultAddress(GetParam(), dir_), ReportedAddress(kInputsEndingAt[0]));
}

// The program that loads its console behaves as the one that has it linked in, to the address.
TEST(FatalLocationOfBothPrograms, TheSameFailureHasTheSameAddress) {
  TempDir dir;
  MakeFolders(dir.Path(), {"games/cards"});
  for (const char* input : kInputsEndingAt) {
    EXPECT_EQ(InputEndAddress("renfold", dir, input), InputEndAddress("renfold-shared", dir, input))
        << "input \"" << input << "\"";
  }
  EXPECT_EQ(FaultAddress("renfold", dir), FaultAddress("renfold-shared", dir));
}

INSTANTIATE_TEST_SUITE_P(Programs, FatalLocationTest, testing::ValuesIn(kPrograms),
                         [](const auto& test) { return ProgramLabel(test.param); });

}  // namespace
}  // namespace renfold::test
