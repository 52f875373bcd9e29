// The location in the fatal report names the failing place by its fixed number: the end of a
// redirected input at each of the four prompts, a divide error sent while each prompt waits,
// and a printer copy that fails inside the console are reported at the locations of the tables
// of raising places, in both programs and in every build.
#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "console/error_location.h"
#include "console/error_sites.h"
#include "dialogue/error_sites.h"
#include "dialogue_rows.h"
#include "program_support.h"
#include "pty_terminal.h"
#include "redirected_run.h"
#include "tests/support/reported_typing.h"

namespace renfold::test {
namespace {

// A prompt of the dialogue: the replies that lead to it and its place.
struct PromptCase {
  std::vector<std::string_view> repliesBefore;
  std::string_view prompt;
  console::ErrorLocation site;
};

const PromptCase kPromptCases[] = {
    {{}, kOldPathPrompt, dialogue::site::kOldPathPrompt},
    {{"c:\\games\\cards"}, kConfirmOld, dialogue::site::kOldPathConfirmation},
    {{"c:\\games\\cards", "y"}, kNewPathPrompt, dialogue::site::kNewPathPrompt},
    {{"c:\\games\\cards", "y", "c:\\games\\solitaire"},
     kConfirmFinal,
     dialogue::site::kFinalConfirmation},
};

// A location as the report writes it.
std::string Written(console::ErrorLocation location) {
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(location.base),
                static_cast<unsigned>(location.offset));
  return text;
}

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

// The replies of a prompt case as a redirected input: it ends at the case's prompt.
std::string InputEndingAt(const PromptCase& at) {
  std::string input;
  for (std::string_view reply : at.repliesBefore) input += std::string(reply) + "\r\n";
  return input;
}

// The address in the report of a run of the program whose input ends at the prompt.
std::string InputEndAddress(std::string_view program, const TempDir& dir, const PromptCase& at) {
  RedirectedRun run(
      {ProgramLaunch(program, dir.Path(), {}, DefaultEnvironment()), InputEndingAt(at), true});
  EXPECT_TRUE(run.Terminal().WaitForExit());
  EXPECT_EQ(run.Terminal().Exit(), ExitStatus::Code(0));
  return AddressAtTheEnd(run.Output(), "Input past end of file");
}

// The address in the report of a divide error sent while the prompt waits, the replies before
// it typed on the terminal.
std::string FaultAddress(std::string_view program, const TempDir& dir, const PromptCase& at) {
  RedirectedRun run(
      {ProgramLaunch(program, dir.Path(), {}, DefaultEnvironment()), std::nullopt, true});
  // Each reply is typed at its own prompt, the prompts coming in the order of the cases.
  for (std::size_t i = 0; i < at.repliesBefore.size(); ++i) {
    EXPECT_TRUE(run.WaitForOutputEnding(kPromptCases[i].prompt, "a prompt in the output file"));
    Answer(run.Terminal(), at.repliesBefore[i]);
  }
  EXPECT_TRUE(run.WaitForOutputEnding(at.prompt, "the prompt in the output file"));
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
  EXPECT_TRUE(PressKeyUntilExit(terminal, ReportedTyping("x")));
  EXPECT_EQ(terminal.Exit(), ExitStatus::Code(0));
  return address;
}

class FatalLocationTest : public testing::TestWithParam<std::string_view> {
 protected:
  void SetUp() override { MakeFolders(dir_.Path(), {"games/cards"}); }

  TempDir dir_;
};

TEST_P(FatalLocationTest, TheEndOfTheInputAtEachPromptIsReportedAtThatPrompt) {
  for (const PromptCase& at : kPromptCases) {
    EXPECT_EQ(InputEndAddress(GetParam(), dir_, at), Written(at.site)) << at.prompt;
  }
}

TEST_P(FatalLocationTest, ADivideErrorSentWhileAPromptWaitsIsReportedAtThatPrompt) {
  for (const PromptCase& at : kPromptCases) {
    EXPECT_EQ(FaultAddress(GetParam(), dir_, at), Written(at.site)) << at.prompt;
  }
}

TEST_P(FatalLocationTest, AFailedPrinterCopyIsReportedAtTheConsolesPlaceForIt) {
  EXPECT_EQ(PrinterFailureAddress(GetParam(), dir_), Written(console::site::kPrinterCopy));
}

INSTANTIATE_TEST_SUITE_P(Programs, FatalLocationTest, testing::ValuesIn(kPrograms),
                         [](const auto& test) { return ProgramLabel(test.param); });

}  // namespace
}  // namespace renfold::test
