#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "pty_terminal.h"
#include "tests/support/temp_dir.h"

namespace renfold::test {

// The two programs every end-to-end test runs: the console linked in, and loaded at start.
inline constexpr std::string_view kPrograms[] = {"renfold", "renfold-shared"};

std::filesystem::path ProgramPath(std::string_view program);
// A test-name-safe form of a program name ("renfold-shared" -> "renfold_shared").
std::string ProgramLabel(std::string_view program);

// Names a test whose parameter is a (program, case) pair: the program's label and the case's name.
struct ProgramAndCaseName {
  template <typename Info>
  std::string operator()(const Info& info) const {
    return ProgramLabel(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
  }
};

// Makes each relative folder path (and its parents) under root.
void MakeFolders(const std::filesystem::path& root, const std::vector<std::string>& folders);
// The names in a folder, sorted.
std::vector<std::string> EntriesOf(const std::filesystem::path& folder);

Launch ProgramLaunch(std::string_view program, const std::filesystem::path& workDir,
                     std::vector<std::string> args, std::vector<std::string> environment);

// The base of the end-to-end tests of one run: a fresh folder that is drive C: and the terminal
// the program runs in.
class TerminalRunTest {
 protected:
  explicit TerminalRunTest(int rows = 25, int columns = 80) : terminal_(rows, columns) {}

  // Makes the folders in the folder and starts the program there.
  void StartProgram(std::string_view program, std::vector<std::string> args = {},
                    std::vector<std::string> environment = DefaultEnvironment(),
                    const std::vector<std::string>& folders = {"games/cards"}) {
    MakeFolders(dir_.Path(), folders);
    terminal_.Start(ProgramLaunch(program, dir_.Path(), std::move(args), std::move(environment)));
  }

  TempDir dir_;
  PtyTerminal terminal_;
};

// Waits until a prompt waits for a key: the cursor shown right after the prompt, which stands
// alone on the cursor's row from column 1 (prompt includes its closing "? ").
testing::AssertionResult WaitForPrompt(PtyTerminal& terminal, std::string_view prompt);
// The same on a given row.
testing::AssertionResult WaitForPromptAt(PtyTerminal& terminal, int row, std::string_view prompt);

// Types the reply and Enter.
void Answer(PtyTerminal& terminal, std::string_view reply);

// The terminal's modes are those from before the program started.
testing::AssertionResult ModesAsBefore(const PtyTerminal& terminal);

// The terminal as every end of the program must leave it: the modes from before the start, the
// cursor shown in the terminal's default shape, no scroll region (text written next scrolls the
// whole screen), autowrap on and the default colours. Writes to the screen to find this out: the
// screen's text is gone afterwards.
testing::AssertionResult TerminalGivenBack(PtyTerminal& terminal);

// Answers a "press any key" wait: keys typed before the wait has begun are thrown away by the
// program, so the key is sent again until the program has ended. The key is typed as the
// terminal encodes it, or sent as the given bytes (a key as a terminal reports it in full).
testing::AssertionResult PressKeyUntilExit(PtyTerminal& terminal, std::uint32_t key = 'x');
testing::AssertionResult PressKeyUntilExit(PtyTerminal& terminal, std::string_view keyBytes);

}  // namespace renfold::test
