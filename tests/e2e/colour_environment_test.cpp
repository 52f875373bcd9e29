// What the environment says about the terminal decides how the program draws: 24-bit colour
// where COLORTERM announces it, but not inside GNU screen, which drops it; 8 colours where the
// terminfo entry says so; the Linux console's own sequences where TERM says linux.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "dialogue_rows.h"
#include "program_support.h"
#include "pty_terminal.h"
#include "screen_expectation.h"

namespace renfold::test {
namespace {

struct EnvironmentCase {
  const char* name;
  std::vector<std::string> variables;  // added to the default ones; TERM= replaces its own
  ColourMode shown;
};
void PrintTo(const EnvironmentCase& environment, std::ostream* out) {
  *out << environment.name;
}

const EnvironmentCase kEnvironments[] = {
    {"GnuScreenSession",
     {"COLORTERM=truecolor", "STY=4242.pts-3.host", "TERM=screen"},
     ColourMode::Ansi16},
    {"GnuScreenTermOverSsh",
     {"COLORTERM=truecolor", "TERM=screen.xterm-256color"},
     ColourMode::Ansi16},
    {"TmuxWithScreenTerm",
     {"COLORTERM=truecolor", "TERM=screen-256color", "TMUX=/tmp/tmux-0/default,42,0"},
     ColourMode::TrueColour},
};

std::vector<std::string> With(const std::vector<std::string>& variables) {
  std::vector<std::string> environment;
  for (const std::string& variable : DefaultEnvironment()) {
    if (!variable.starts_with("TERM=")) environment.push_back(variable);
  }
  bool termGiven = false;
  for (const std::string& variable : variables) {
    termGiven = termGiven || variable.starts_with("TERM=");
    environment.push_back(variable);
  }
  if (!termGiven) environment.emplace_back("TERM=xterm-256color");
  return environment;
}

class ColourEnvironmentTest
    : public TerminalRunTest,
      public testing::TestWithParam<std::tuple<std::string_view, EnvironmentCase>> {};

TEST_P(ColourEnvironmentTest, ColoursAsTheTerminalShowsThem) {
  const EnvironmentCase& environment = std::get<1>(GetParam());
  StartProgram(std::get<0>(GetParam()), {}, With(environment.variables));
  ASSERT_TRUE(WaitForPromptAt(terminal_, kOldPathPromptRow, kOldPathPrompt));
  EXPECT_TRUE(
      RowsAre(terminal_, 1, Join({BannerRows(), OldPathQuestionRows()}), environment.shown, true));
  terminal_.Char('c', VTERM_MOD_CTRL);
  ASSERT_TRUE(terminal_.WaitForText(kHitAnyKey));
  EXPECT_TRUE(PressKeyUntilExit(terminal_));
}

INSTANTIATE_TEST_SUITE_P(Programs, ColourEnvironmentTest,
                         testing::Combine(testing::ValuesIn(kPrograms),
                                          testing::ValuesIn(kEnvironments)),
                         ProgramAndCaseName());

// Where COLORTERM says nothing, TERM's terminfo entry tells the colours: 8 colours (Eterm,
// TERM=xterm) show a light colour as bold, as on the Linux console. The entries are compiled by
// tic into a folder of the test's own, named by TERMINFO, in both formats (a number above 32767
// makes tic write 32-bit numbers).
struct TerminfoCase {
  const char* name;
  const char* numbers;  // the entry's number capabilities; nullptr: no entry of the name
  const char* colorterm;
  ColourMode shown;
};
void PrintTo(const TerminfoCase& terminfo, std::ostream* out) {
  *out << terminfo.name;
}

const TerminfoCase kTerminfoCases[] = {
    {"EightColours", "colors#8, pairs#64,", nullptr, ColourMode::EightColours},
    {"EightColoursWideNumbers", "colors#8, pairs#0x10000,", nullptr, ColourMode::EightColours},
    {"SixteenColours", "colors#16, pairs#256,", nullptr, ColourMode::Ansi16},
    {"ManyColoursWideNumbers", "colors#0x100, pairs#0x10000,", nullptr, ColourMode::Ansi16},
    {"NoColours", "cols#80,", nullptr, ColourMode::Ansi16},
    {"NoEntry", nullptr, nullptr, ColourMode::Ansi16},
    {"EightColoursButColortermTruecolor", "colors#8,", "truecolor", ColourMode::TrueColour},
    {"EightColoursButColortermOther", "colors#8,", "rxvt-xpm", ColourMode::Ansi16},
};

constexpr const char* kTestTerm = "renfold-test-terminal";

class TerminfoColoursTest
    : public TerminalRunTest,
      public testing::TestWithParam<std::tuple<std::string_view, TerminfoCase>> {
 protected:
  // Compiles the entry with tic into the test's own folder; false when tic fails.
  bool CompileEntry(const std::string& numbers) {
    const std::filesystem::path source = terminfo_.Path() / "entry.ti";
    std::ofstream(source) << kTestTerm << "|an entry of the test's own,\n\t" << numbers << "\n";
    const std::string command = "timeout 30 tic -x -o '" + terminfo_.Path().string() + "' '" +
                                source.string() + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
  }

  TempDir terminfo_{"renfold-terminfo"};
};

TEST_P(TerminfoColoursTest, ColoursAsTheEntrySays) {
  const TerminfoCase& terminfo = std::get<1>(GetParam());
  if (terminfo.numbers != nullptr) {
    ASSERT_TRUE(CompileEntry(terminfo.numbers)) << "tic failed";
  }
  std::vector<std::string> variables = {std::string("TERM=") + kTestTerm,
                                        "TERMINFO=" + terminfo_.Path().string()};
  if (terminfo.colorterm != nullptr) {
    variables.push_back(std::string("COLORTERM=") + terminfo.colorterm);
  }
  StartProgram(std::get<0>(GetParam()), {}, With(variables));
  ASSERT_TRUE(WaitForPromptAt(terminal_, kOldPathPromptRow, kOldPathPrompt));
  EXPECT_TRUE(
      RowsAre(terminal_, 1, Join({BannerRows(), OldPathQuestionRows()}), terminfo.shown, true));
  terminal_.Char('c', VTERM_MOD_CTRL);
  ASSERT_TRUE(terminal_.WaitForText(kHitAnyKey));
  EXPECT_TRUE(PressKeyUntilExit(terminal_));
}

INSTANTIATE_TEST_SUITE_P(Programs, TerminfoColoursTest,
                         testing::Combine(testing::ValuesIn(kPrograms),
                                          testing::ValuesIn(kTerminfoCases)),
                         ProgramAndCaseName());

class LinuxConsoleTermTest : public TerminalRunTest,
                             public testing::TestWithParam<std::string_view> {};

// TERM=linux: the console's cursor sizes, no emulator cursor shapes and no cursor colour, and
// no cursor-colour query at the start.
TEST_P(LinuxConsoleTermTest, SendsTheConsolesOwnCursorSequences) {
  StartProgram(GetParam(), {}, With({"COLORTERM=truecolor", "TERM=linux"}));
  ASSERT_TRUE(WaitForPromptAt(terminal_, kOldPathPromptRow, kOldPathPrompt));
  terminal_.Key(VTERM_KEY_INS);
  ASSERT_TRUE(
      terminal_.WaitFor([&] { return terminal_.Received().find("\x1b[?4c") != std::string::npos; },
                        "the insert cursor"));
  terminal_.Char('c', VTERM_MOD_CTRL);
  ASSERT_TRUE(terminal_.WaitForText(kHitAnyKey));
  ASSERT_TRUE(PressKeyUntilExit(terminal_));
  const std::string& received = terminal_.Received();
  EXPECT_NE(received.find("\x1b[?2c"), std::string::npos);   // overwrite: underline
  EXPECT_NE(received.rfind("\x1b[?0c"), std::string::npos);  // its default given back
  EXPECT_GT(received.rfind("\x1b[?0c"), received.rfind("\x1b[?4c"));
  for (const char* shape : {"\x1b[0 q", "\x1b[1 q", "\x1b[3 q"}) {
    EXPECT_EQ(received.find(shape), std::string::npos) << testing::PrintToString(shape);
  }
  EXPECT_EQ(received.find("\x1b]"), std::string::npos);
  EXPECT_EQ(received.find(";2;"), std::string::npos);  // no 24-bit colour
}

INSTANTIATE_TEST_SUITE_P(Programs, LinuxConsoleTermTest, testing::ValuesIn(kPrograms),
                         [](const auto& test) { return ProgramLabel(test.param); });

}  // namespace
}  // namespace renfold::test
