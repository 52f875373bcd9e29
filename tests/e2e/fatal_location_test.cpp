// The location in the fatal report names the failing operation: the end of a redirected input
// at each of the four prompts has its own address, the same on every run of the program.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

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

class FatalLocationTest : public testing::TestWithParam<std::string_view> {
 protected:
  void SetUp() override { MakeFolders(dir_.Path(), {"games/cards"}); }

  // The address in the report of a run with this input ("" when there is no report).
  std::string ReportedAddress(const char* input) {
    RedirectedRun run(
        {ProgramLaunch(GetParam(), dir_.Path(), {}, DefaultEnvironment()), input, true});
    EXPECT_TRUE(run.Terminal().WaitForExit());
    EXPECT_EQ(run.Terminal().Exit(), ExitStatus::Code(0));
    const std::string output = run.Output();
    std::smatch address;
    const std::regex report(
        "\r\nInput past end of file in line No line number in module RFLD     at address "
        "([0-9A-F]{4}:[0-9A-F]{4})\r\n$");
    if (!std::regex_search(output, address, report)) {
      ADD_FAILURE() << "no report of the end of input in:\n" << output;
      return "";
    }
    return address[1];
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
}

INSTANTIATE_TEST_SUITE_P(Programs, FatalLocationTest, testing::ValuesIn(kPrograms),
                         [](const auto& test) { return ProgramLabel(test.param); });

}  // namespace
}  // namespace renfold::test
