// The location in the fatal report names the failing operation: the end of a redirected input
// at each of the four prompts has its own address (a divide-error fault at a prompt has that
// prompt's), the same on every run of the program and the same in both programs; so has a
// printer copy that fails inside the console, at an address of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue_rows.h"
#include "program_support.h"
#include "pty_terminal.h"
#include "redirected_run.h"
#include "tests/support/reported_typing.h"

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

// The environment whose PATH finds no print spooler: an empty folder is the whole PATH.
std::vector<std::string> EnvironmentWithoutSpooler(const TempDir& emptyFolder) {
  std::vector<std::string> environment = DefaultEnvironment();
  for (std::string& variable : environment) {
    if (variable.starts_with("PATH=")) variable = "PATH=" + emptyFolder.Path().string();
  }
  return environment;
}

// The address in a report on the screen ("" when there is none).
std::string AddressOnTheScreen(const PtyTerminal& terminal, const char* text) {
  const std::regex report(std::string("^") + text +
                          " in line No line number in module RFLD     at address "
                          "([0-9A-F]{4}:[0-9A-F]{4})$");
  for (int row = 1; row <= terminal.Rows(); ++row) {
    const std::string rowText = terminal.RowText(row);
    std::smatch address;
    if (std::regex_match(rowText, address, report)) return address[1];
  }
  ADD_FAILURE() << "no report of \"" << text << "\" on the screen:\n" << terminal.Dump();
  return "";
}

// Presses a key (reported) until the program has ended: keys before the key wait are discarded.
testing::AssertionResult PressReportedKeyUntilExit(PtyTerminal& terminal) {
  constexpr int kTries = 20;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    terminal.SendBytes(ReportedTyping("x"));
    if (terminal.WaitForExit(std::chrono::milliseconds(250))) return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "the program did not end\n" << terminal.Dump();
}

// The address in the report of the printer copy that fails: switched on at the old-path prompt
// (Ctrl+PrtSc, from a terminal that reports key events in full) with no print spooler to be
// found, it fails at the copy of the reply.
std::string PrinterFailureAddress(std::string_view program, const TempDir& dir) {
  const TempDir emptyFolder;
  PtyTerminal terminal;
  terminal.AnswerKeyboardFlagsQuery(0);
  terminal.Start(ProgramLaunch(program, dir.Path(), {}, EnvironmentWithoutSpooler(emptyFolder)));
  EXPECT_TRUE(WaitForPrompt(terminal, kOldPathPrompt));
  terminal.SendBytes(kReportedCtrlPrintScreen);
  terminal.SendBytes(ReportedTyping("c:\\games\\cards\r"));
  EXPECT_TRUE(terminal.WaitForText(kHitAnyKey));
  std::string address = AddressOnTheScreen(terminal, "Device I/O error");
  EXPECT_TRUE(PressReportedKeyUntilExit(terminal));
  EXPECT_EQ(terminal.Exit(), ExitStatus::Code(0));
  return address;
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
  // The printer copy fails inside the console: an address of its own, on every run.
  const std::string printerFailure = PrinterFailureAddress(GetParam(), dir_);
  EXPECT_EQ(PrinterFailureAddress(GetParam(), dir_), printerFailure) << "a second printer failure";
  EXPECT_FALSE(addresses.contains(printerFailure)) << printerFailure;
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
  EXPECT_EQ(PrinterFailureAddress("renfold", dir), PrinterFailureAddress("renfold-shared", dir));
}

INSTANTIATE_TEST_SUITE_P(Programs, FatalLocationTest, testing::ValuesIn(kPrograms),
                         [](const auto& test) { return ProgramLabel(test.param); });

}  // namespace
}  // namespace renfold::test
