// The prompt's line editor driven by the escape sequences a terminal sends for the keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "dialogue_rows.h"
#include "program_support.h"
#include "pty_terminal.h"

namespace renfold::test {
namespace {

constexpr int kPromptRow = kOldPathPromptRow;
constexpr int kUnderline = VTERM_PROP_CURSORSHAPE_UNDERLINE;
constexpr int kBlock = VTERM_PROP_CURSORSHAPE_BLOCK;

// A step starts from the reply, cursor and mode the step before it left, so a step added, removed
// or moved changes what the later ones must expect.
struct EditStep {
  const char* what;
  std::function<void(PtyTerminal&)> keys;
  std::string reply;  // the reply as the row shows it afterwards
  int index;          // cursor index in the reply afterwards
  int shape;          // underline in overwrite mode, block in insert mode
};

void Keys(PtyTerminal& terminal, std::initializer_list<VTermKey> keys,
          VTermModifier modifiers = VTERM_MOD_NONE) {
  for (const VTermKey key : keys) terminal.Key(key, modifiers);
}

const std::vector<EditStep>& Steps() {
  static const std::vector<EditStep> steps{
      {"type", [](PtyTerminal& t) { t.Type("one two"); }, "one two", 7, kUnderline},
      {"Left Left",
       [](PtyTerminal& t) {
         Keys(t, {VTERM_KEY_LEFT, VTERM_KEY_LEFT});
       },
       "one two", 5, kUnderline},
      {"Backspace", [](PtyTerminal& t) { t.Key(VTERM_KEY_BACKSPACE); }, "one wo", 4, kUnderline},
      {"Home", [](PtyTerminal& t) { t.Key(VTERM_KEY_HOME); }, "one wo", 0, kUnderline},
      {"Del", [](PtyTerminal& t) { t.Key(VTERM_KEY_DEL); }, "ne wo", 0, kUnderline},
      {"End", [](PtyTerminal& t) { t.Key(VTERM_KEY_END); }, "ne wo", 5, kUnderline},
      {"Ctrl-Left", [](PtyTerminal& t) { t.Key(VTERM_KEY_LEFT, VTERM_MOD_CTRL); }, "ne wo", 3,
       kUnderline},
      {"Ins", [](PtyTerminal& t) { t.Key(VTERM_KEY_INS); }, "ne wo", 3, kBlock},
      {"type in insert mode", [](PtyTerminal& t) { t.Type("XY"); }, "ne XYwo", 5, kBlock},
      {"Home ends insert mode", [](PtyTerminal& t) { t.Key(VTERM_KEY_HOME); }, "ne XYwo", 0,
       kUnderline},
      {"type in overwrite mode", [](PtyTerminal& t) { t.Type("Q"); }, "Qe XYwo", 1, kUnderline},
      {"Ctrl-Right", [](PtyTerminal& t) { t.Key(VTERM_KEY_RIGHT, VTERM_MOD_CTRL); }, "Qe XYwo", 3,
       kUnderline},
      // PuTTY's Ctrl with the arrows, in the cursor keys' normal mode the program takes.
      {"SS3 C as PuTTY's Ctrl-Right", [](PtyTerminal& t) { t.SendBytes("\x1bOC"); }, "Qe XYwo", 7,
       kUnderline},
      {"SS3 D as PuTTY's Ctrl-Left", [](PtyTerminal& t) { t.SendBytes("\x1bOD"); }, "Qe XYwo", 3,
       kUnderline},
      {"End Ctrl-Left Ctrl-Left",
       [](PtyTerminal& t) {
         t.Key(VTERM_KEY_END);
         Keys(t, {VTERM_KEY_LEFT, VTERM_KEY_LEFT}, VTERM_MOD_CTRL);
       },
       "Qe XYwo", 0, kUnderline},
      {"Ctrl-H", [](PtyTerminal& t) { t.SendBytes("\x08"); }, "e XYwo", 0, kUnderline},
      {"Esc", [](PtyTerminal& t) { t.Key(VTERM_KEY_ESCAPE); }, "", 0, kUnderline},
      {"type after Esc", [](PtyTerminal& t) { t.Type("C:\\GAMES"); }, "C:\\GAMES", 8, kUnderline},
  };
  return steps;
}

class LineEditingTest : public TerminalRunTest, public testing::TestWithParam<std::string_view> {
 protected:
  // No folders are made, as no test here gets as far as renaming one.
  void SetUp() override { StartProgram(GetParam(), {}, DefaultEnvironment(), {}); }

  testing::AssertionResult Shows(const std::string& reply, int index, int shape) {
    const std::string row = std::string(kOldPathPrompt) + reply;
    // Columns count from 1, so index 0 is the column right after the prompt.
    const Position cursor{kPromptRow, static_cast<int>(kOldPathPrompt.size()) + 1 + index};
    return terminal_.WaitFor(
        [&] {
          // RowText drops trailing blanks, so the expected row is cut the same way; with an empty
          // reply this takes the prompt's own closing blank. Text, cursor and shape must all be
          // right at the same moment.
          return terminal_.RowText(kPromptRow) == row.substr(0, row.find_last_not_of(' ') + 1) &&
                 terminal_.Cursor() == cursor && terminal_.CursorVisible() &&
                 terminal_.CursorShape() == shape;
        },
        "the reply \"" + reply + "\" with the cursor at index " + std::to_string(index) +
            ", shape " + std::to_string(shape));
  }
};

TEST_P(LineEditingTest, EditingKeysChangeTheReplyAndTheCursor) {
  ASSERT_TRUE(WaitForPromptAt(terminal_, kPromptRow, kOldPathPrompt));
  ASSERT_TRUE(Shows("", 0, kUnderline));
  for (const EditStep& step : Steps()) {
    SCOPED_TRACE(step.what);
    step.keys(terminal_);
    // Stops at the first step that fails, because the later ones build on its result.
    ASSERT_TRUE(Shows(step.reply, step.index, step.shape));
  }
  terminal_.Char('c', VTERM_MOD_CTRL);
  ASSERT_TRUE(terminal_.WaitForRow(kPromptRow, std::string(kOldPathPrompt) + "C:\\GAMES*Break*"));
  ASSERT_TRUE(terminal_.WaitForRow(kPromptRow + 1, kHitAnyKey));
  EXPECT_TRUE(PressKeyUntilExit(terminal_));
}

TEST_P(LineEditingTest, EnterTakesTheEditedReply) {
  ASSERT_TRUE(WaitForPromptAt(terminal_, kPromptRow, kOldPathPrompt));
  terminal_.Type("c:\\gmes");
  // From index 7 to 4, between the g and the m, where the inserted a makes "c:\games".
  Keys(terminal_, {VTERM_KEY_LEFT, VTERM_KEY_LEFT, VTERM_KEY_LEFT});
  terminal_.Key(VTERM_KEY_INS);
  terminal_.Type("a");
  // Home also ends insert mode, so the C replaces the c; in insert mode the reply would become
  // "Cc:\games".
  terminal_.Key(VTERM_KEY_HOME);
  Answer(terminal_, "C");
  // The reply c:\games became C:\games; the old path is confirmed in upper case.
  ASSERT_TRUE(terminal_.WaitForRow(kPromptRow + 2,
                                   "The directory you have chosen to rename is `C:\\GAMES'"));
  // Enter was pressed with the cursor at index 1, yet the whole reply is taken and stays on the
  // row.
  EXPECT_EQ(terminal_.RowText(kPromptRow), std::string(kOldPathPrompt) + "C:\\games")
      << terminal_.Dump();
}

std::size_t Bells(const PtyTerminal& terminal) {
  return static_cast<std::size_t>(
      std::count(terminal.Received().begin(), terminal.Received().end(), '\a'));
}

// Typed UTF-8 becomes code page 437 and is shown as its glyph; a character the code page does
// not have beeps and types nothing.
TEST_P(LineEditingTest, TypedCharactersAreThoseOfTheCodePage) {
  ASSERT_TRUE(WaitForPromptAt(terminal_, kPromptRow, kOldPathPrompt));
  const std::size_t bells = Bells(terminal_);
  terminal_.Type("a\u00e9\u20acb\u2591");
  ASSERT_TRUE(Shows("a\u00e9b\u2591", 4, kUnderline));
  EXPECT_EQ(Bells(terminal_), bells + 1) << "one beep for the euro sign";
}

// The program's cursor keys are in their normal mode while it runs, so that SS3 with an arrow
// can be read as Ctrl with it; that mode is what the terminal is left in.
TEST_P(LineEditingTest, TheCursorKeysNormalModeIsTakenAndLeft) {
  ASSERT_TRUE(WaitForPromptAt(terminal_, kPromptRow, kOldPathPrompt));
  const std::string& received = terminal_.Received();
  const std::size_t taken = received.find("\x1b[?1l");
  ASSERT_NE(taken, std::string::npos) << "the normal mode was not taken";
  terminal_.Char('c', VTERM_MOD_CTRL);
  ASSERT_TRUE(terminal_.WaitForRow(kPromptRow + 1, kHitAnyKey));
  EXPECT_TRUE(PressKeyUntilExit(terminal_));
  EXPECT_NE(terminal_.Received().find("\x1b[?1l", taken + 1), std::string::npos)
      << "the normal mode was not given back";
}

INSTANTIATE_TEST_SUITE_P(Programs, LineEditingTest, testing::ValuesIn(kPrograms),
                         [](const auto& test) { return ProgramLabel(test.param); });

// TERM=linux on a terminal that is not the console (ssh from a console passes it): the byte 1Ch
// is Ctrl-\, the twin of Right, and no printer copy.
class LinuxTermOverPtyTest : public TerminalRunTest,
                             public testing::TestWithParam<std::string_view> {};

TEST_P(LinuxTermOverPtyTest, TheByteOneCIsCtrlBackslash) {
  std::vector<std::string> environment = DefaultEnvironment();
  for (std::string& variable : environment) {
    if (variable.starts_with("TERM=")) variable = "TERM=linux";
  }
  StartProgram(GetParam(), {}, environment, {});
  ASSERT_TRUE(WaitForPromptAt(terminal_, kPromptRow, kOldPathPrompt));
  terminal_.Type("ab");
  terminal_.SendBytes("\x1c");
  terminal_.Type("c");
  ASSERT_TRUE(terminal_.WaitForRow(kPromptRow, std::string(kOldPathPrompt) + "ab c"));
  terminal_.Char('c', VTERM_MOD_CTRL);
  ASSERT_TRUE(terminal_.WaitForRow(kPromptRow + 1, kHitAnyKey));
  EXPECT_TRUE(PressKeyUntilExit(terminal_));
}

INSTANTIATE_TEST_SUITE_P(Programs, LinuxTermOverPtyTest, testing::ValuesIn(kPrograms),
                         [](const auto& test) { return ProgramLabel(test.param); });

}  // namespace
}  // namespace renfold::test
