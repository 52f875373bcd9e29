// The prompt's line editor driven by the escape sequences a terminal sends for the keys.
#include <gtest/gtest.h>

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

// One chain of edits, built on the first call. Typing replaces characters in overwrite mode, so Q
// turns "ne XYwo" into "Qe XYwo", and moves them along in insert mode, so XY turns "ne wo" into
// "ne XYwo". Ctrl-H at index 0 removes the character under the cursor, as Del does, where
// Backspace removes the one before it.
const std::vector<EditStep>& Steps() {
  static const std::vector<EditStep> steps{
      {"type", [](PtyTerminal& t) { t.Type("one two"); }, "one two", 7, kUnderline},
      {"Left Left",
       [](PtyTerminal& t) {
         // From index 7 to 5, between the t and the w of "two", so the Backspace of the next step
         // takes the t.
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
      {"End Ctrl-Left Ctrl-Left",
       [](PtyTerminal& t) {
         // End goes to index 7; the first Ctrl-Left then stops at 3, the start of "XYwo", and the
         // second at 0.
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

// Typed UTF-8 becomes code page 437 and is shown as its glyph; a character the code page does
// not have is ignored.
TEST_P(LineEditingTest, TypedCharactersAreThoseOfTheCodePage) {
  ASSERT_TRUE(WaitForPromptAt(terminal_, kPromptRow, kOldPathPrompt));
  terminal_.Type("a\u00e9\u20acb\u2591");
  // Five characters were typed and the euro sign was dropped, which leaves four. The index counts
  // characters, not the seven bytes they take in UTF-8.
  ASSERT_TRUE(Shows("a\u00e9b\u2591", 4, kUnderline));
}

INSTANTIATE_TEST_SUITE_P(Programs, LineEditingTest, testing::ValuesIn(kPrograms),
                         [](const auto& test) { return ProgramLabel(test.param); });

}  // namespace
}  // namespace renfold::test
