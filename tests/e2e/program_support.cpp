/*
 * Helpers that start a built program in a prepared folder and judge what it shows and leaves
 * behind on the emulated terminal. ProgramPath and ProgramLaunch turn a program's name into a
 * Launch, and the prompt and exit helpers then wait through PtyTerminal, whose waits are also what
 * reads the program's output. TerminalGivenBack belongs at the end of a test, once the program's
 * output has been taken in, because it writes its own text over the screen to probe the state left
 * there.
 */
#include "program_support.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <system_error>

#ifndef RENFOLD_BIN_DIR
#error "RENFOLD_BIN_DIR must name the folder of the built programs"
#endif

namespace renfold::test {
namespace {

// Pads to two digits, so 6 with prefix L gives L06; longer text is cut to fit the buffer.
std::string Numbered(const char* prefix, int number) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%02d", prefix, number);
  return text;
}

}  // namespace

std::filesystem::path ProgramPath(std::string_view program) {
  return std::filesystem::path(RENFOLD_BIN_DIR) / program;
}

std::string ProgramLabel(std::string_view program) {
  std::string label(program);
  // GoogleTest takes letters, digits and underscores in parameter names, so a dash has to be
  // replaced.
  std::replace(label.begin(), label.end(), '-', '_');
  return label;
}

void MakeFolders(const std::filesystem::path& root, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) std::filesystem::create_directories(root / folder);
}

std::vector<std::string> EntriesOf(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator gives names in no fixed order; sorting lets a test compare against a
  // fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

Launch ProgramLaunch(std::string_view program, const std::filesystem::path& workDir,
                     std::vector<std::string> args, std::vector<std::string> environment) {
  return {ProgramPath(program), std::move(args), std::move(environment), workDir, -1, -1};
}

testing::AssertionResult WaitForPrompt(PtyTerminal& terminal, std::string_view prompt) {
  // RowText drops trailing blanks, so they are dropped here too, while the column below still
  // counts them: "Name? " must read "Name?" with the cursor at column 7. An all-blank prompt
  // becomes empty, as npos + 1 is 0.
  const std::string shown(prompt.substr(0, prompt.find_last_not_of(' ') + 1));
  // Bytes are counted as columns, so the prompt must be plain ASCII.
  const int column = static_cast<int>(prompt.size()) + 1;
  return terminal.WaitFor(
      [&] {
        const Position cursor = terminal.Cursor();
        return terminal.CursorVisible() && cursor.column == column &&
               terminal.RowText(cursor.row) == shown;
      },
      "the prompt \"" + std::string(prompt) + "\" waiting for a key");
}

testing::AssertionResult WaitForPromptAt(PtyTerminal& terminal, int row, std::string_view prompt) {
  const std::string shown(prompt.substr(0, prompt.find_last_not_of(' ') + 1));
  // With the row fixed, the same text and cursor column on another row do not satisfy the wait.
  const Position at{row, static_cast<int>(prompt.size()) + 1};
  return terminal.WaitFor(
      [&] {
        return terminal.CursorVisible() && terminal.Cursor() == at &&
               terminal.RowText(row) == shown;
      },
      "the prompt \"" + std::string(prompt) + "\" on row " + std::to_string(row) +
          " waiting for a key");
}

void Answer(PtyTerminal& terminal, std::string_view reply) {
  terminal.Type(reply);
  // Enter goes in as a key, not as a character, so the emulator picks the bytes for it.
  terminal.Key(VTERM_KEY_ENTER);
}

testing::AssertionResult ModesAsBefore(const PtyTerminal& terminal) {
  if (SameModes(terminal.Modes(), terminal.InitialModes())) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "terminal modes now:    " << DescribeModes(terminal.Modes())
         << "\nterminal modes before: " << DescribeModes(terminal.InitialModes());
}

testing::AssertionResult TerminalGivenBack(PtyTerminal& terminal) {
  // The checks that merely look come first; the probes further down clear the screen, and a dump
  // after them would no longer show what the program left.
  if (testing::AssertionResult modes = ModesAsBefore(terminal); !modes) return modes;
  if (!terminal.CursorVisible()) {
    return testing::AssertionFailure() << "the cursor is hidden\n" << terminal.Dump();
  }
  if (terminal.CursorShape() != VTERM_PROP_CURSORSHAPE_BLOCK) {
    return testing::AssertionFailure() << "the cursor is not in the terminal's default shape\n"
                                       << terminal.Dump();
  }
  // A cursor colour the program set (OSC 12) is the terminal's own again (OSC 112).
  const std::string& received = terminal.Received();
  // The last set and the last reset decide: a set, a reset and another set leave the colour
  // changed, while a program that set no colour passes.
  const auto colourSet = received.rfind("\x1b]12;#");
  const auto colourBack = received.rfind("\x1b]112\x1b\\");
  if (colourSet != std::string::npos &&
      (colourBack == std::string::npos || colourBack < colourSet)) {
    return testing::AssertionFailure() << "the cursor colour is not given back\n"
                                       << terminal.Dump();
  }
  // Thirty lines from the top row scroll the whole screen: no scroll region is left behind.
  std::string lines = "\x1b[2J\x1b[H";
  // With 25 rows this writes L01 to L30, so five lines scroll off and L06 to L30 remain.
  for (int line = 1; line <= terminal.Rows() + 5; ++line) {
    // The line break goes before a line, not after it; a break after the last one would scroll
    // once more and put L07 on top.
    lines += (line > 1 ? "\r\n" : "") + Numbered("L", line);
  }
  terminal.Feed(lines);
  if (terminal.RowText(1) != Numbered("L", 6) ||
      terminal.RowText(terminal.Rows()) != Numbered("L", terminal.Rows() + 5)) {
    return testing::AssertionFailure() << "a scroll region is left behind\n" << terminal.Dump();
  }
  // Autowrap is on again, and text comes in the terminal's default colours.
  terminal.Feed("\x1b[2J\x1b[H" + std::string(static_cast<std::size_t>(terminal.Columns()), 'a') +
                "b");
  // Row 1 is filled to its last column, so the b wraps to row 2. Without autowrap it would
  // overwrite the last a and leave row 2 empty.
  if (terminal.RowText(2) != "b") {
    return testing::AssertionFailure() << "autowrap is off\n" << terminal.Dump();
  }
  // The b was written with whatever colours were in force, so its cell shows any the program left
  // set.
  if (terminal.Foreground(2, 1) != CellColour::Default() ||
      terminal.Background(2, 1) != CellColour::Default()) {
    return testing::AssertionFailure() << "text is not in the default colours\n" << terminal.Dump();
  }
  return testing::AssertionSuccess();
}

namespace {

testing::AssertionResult PressUntilExit(PtyTerminal& terminal, const std::function<void()>& press) {
  constexpr int kTries = 20;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    press();
    // A failed wait here is just the pause between presses, and it also takes in output. Twenty
    // tries of 250 ms give the program about five seconds.
    if (terminal.WaitForExit(std::chrono::milliseconds(250))) return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << "the program did not end after " << kTries << " key presses\n"
         << terminal.Dump();
}

}  // namespace

testing::AssertionResult PressKeyUntilExit(PtyTerminal& terminal, std::uint32_t key) {
  return PressUntilExit(terminal, [&] { terminal.Char(key); });
}

testing::AssertionResult PressKeyUntilExit(PtyTerminal& terminal, std::string_view keyBytes) {
  return PressUntilExit(terminal, [&] { terminal.SendBytes(keyBytes); });
}

}  // namespace renfold::test
