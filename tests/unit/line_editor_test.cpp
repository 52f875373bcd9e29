/*
 * Drives LineEditor with sequences of key presses and checks the resulting line, cursor, insert
 * mode, beeps and reported edits. Small builders turn text and special keys into a Keys vector,
 * and Feed plays it into an editor and returns an Outcome. Typed characters first collect in a
 * pending group and reach the line only when that group is placed, so tests that call HandleKey
 * directly must allow for text that Line() does not show yet. Parameterized tables cover single
 * keys, insert mode and word movement, while the separate tests cover the length limit, grouping
 * and the merging of edits.
 */
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace renfold::console {
namespace {

namespace scan = host::scan;
using host::PcKey;
using Keys = std::vector<PcKey>;

// An extended key has character 0 and is told apart by its scan code alone.
PcKey Ext(std::uint8_t code) {
  return PcKey{0, code};
}
// Control characters lie 64 below their letters, and '@' is 64: Ctrl('C') is 67 - 64 = 3. Pass
// capital letters only, as a small 'c' would give 35, which is '#'. The scan code stays 0, so
// Ctrl('M') and kEnter share character 13 but differ in scan code.
PcKey Ctrl(char letter) {
  return PcKey{static_cast<std::uint8_t>(letter - '@'), 0};
}

// These four carry both a character and a scan code, unlike the extended keys below, whose
// character is 0.
const PcKey kEnter{13, scan::kEnter};
const PcKey kBackspace{8, scan::kBackspace};
const PcKey kTab{9, scan::kTab};
const PcKey kEsc{27, scan::kEsc};
const PcKey kLeft = Ext(scan::kLeft);
const PcKey kRight = Ext(scan::kRight);
const PcKey kHome = Ext(scan::kHome);
const PcKey kEnd = Ext(scan::kEnd);
const PcKey kIns = Ext(scan::kIns);
const PcKey kDel = Ext(scan::kDel);

// The cast matters for characters from 0x80 up: where char is signed they are negative, and the
// cast turns them back into 128 to 255. The scan code is 0, so these keys are recognized by
// character alone.
Keys Text(const std::string& text) {
  Keys keys;
  for (char c : text) keys.push_back(PcKey{static_cast<std::uint8_t>(c), 0});
  return keys;
}

// Takes the left side by value and appends to that copy, so calls can be chained without changing
// the operands. The right side has to be written as Keys{...}, because a bare braced list cannot
// be an operand of +.
Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The parentheses choose the vector constructor that takes a count and a value. A negative count
// would convert to a huge size, so times must be zero or more.
Keys Repeat(PcKey key, int times) {
  return Keys(static_cast<std::size_t>(times), key);
}

// Snapshot of an editor after a run of keys. The beeps are those of that one Feed call, while the
// line, cursor and insert mode carry over from earlier calls on the same editor.
struct Outcome {
  std::string line;
  std::size_t cursor = 0;
  bool insert = false;
  int beeps = 0;
};

// Feeds the keys; typed one by one, the pending group is placed after every key, as when no
// further key is waiting; as type-ahead it is placed only when full or before another key.
Outcome Feed(LineEditor& editor, const Keys& keys, bool typeAhead = false) {
  int beeps = 0;
  for (const PcKey& key : keys) {
    // HandleKey may itself place a waiting group before it acts, so its beeps can include those of
    // a refused group. The key's outcome is ignored here, and an Enter or Ctrl-C in the list
    // therefore does not stop the loop.
    beeps += editor.HandleKey(key).edit.beeps;
    if (!typeAhead) beeps += editor.PlacePending().beeps;
  }
  // After type-ahead the last characters are still pending, and Line() would leave them out of the
  // snapshot without this call.
  beeps += editor.PlacePending().beeps;
  return {editor.Line(), editor.Cursor(), editor.InsertMode(), beeps};
}

// Starts from a new editor, which has an empty line and is in overwrite mode, so a case depends on
// nothing but its own keys.
Outcome Feed(const Keys& keys, bool typeAhead = false) {
  LineEditor editor;
  return Feed(editor, keys, typeAhead);
}

// The keys are played into a new editor, and the other members are the state expected after the
// last one.
struct KeyCase {
  const char* name;
  Keys keys;
  std::string line;
  std::size_t cursor;
  bool insert;
  int beeps;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of KeyCase.
// It makes failure messages show the case name instead of the raw contents of the struct.
void PrintTo(const KeyCase& c, std::ostream* out) {
  *out << c.name;
}

class LineEditorKeysTest : public testing::TestWithParam<KeyCase> {};

TEST_P(LineEditorKeysTest, EditsTheLine) {
  const KeyCase& c = GetParam();
  const Outcome out = Feed(c.keys);
  EXPECT_EQ(out.line, c.line);
  EXPECT_EQ(out.cursor, c.cursor);
  EXPECT_EQ(out.insert, c.insert);
  EXPECT_EQ(out.beeps, c.beeps);
}

// Tab fills up to the next multiple of 8: from 6 it places two blanks and ends at 8, and from 8 it
// places eight and ends at 16. In overwrite mode the blanks replace text, so "abcdefghij" from
// index 0 keeps only "ij". Backspace at index 0 of a line with text removes the character under
// the cursor, as Del would. The byte 0xE0 marks an extended key only if a scan code comes with it.
// The lambda turns case names into test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditorKeysTest,
    testing::Values(
        KeyCase{"Typing", Text("abc"), "abc", 3, false, 0},
        KeyCase{"OverwriteInside", Text("abc") + Keys{kLeft, kLeft} + Text("X"), "aXc", 2, false,
                0},
        KeyCase{"OverwriteExtendsPastTheEnd", Text("abc") + Keys{kLeft} + Text("XYZ"), "abXYZ", 5,
                false, 0},
        KeyCase{"InsertBeforeTheCursor", Text("abc") + Keys{kHome, kIns} + Text("XY"), "XYabc", 2,
                true, 0},
        KeyCase{"CtrlRTogglesInsert", Keys{Ctrl('R')}, "", 0, true, 0},
        KeyCase{"InsTwiceIsOverwrite", Keys{kIns, kIns}, "", 0, false, 0},
        KeyCase{"EnhancedInsWithE0", Keys{PcKey{0xE0, scan::kIns}}, "", 0, true, 0},
        KeyCase{"E0WithoutScanIsACharacter", Keys{PcKey{0xE0, 0}}, "\xE0", 1, false, 0},
        KeyCase{"BackspaceBeforeCursor", Text("abc") + Keys{kLeft, kBackspace}, "ac", 1, false, 0},
        KeyCase{"BackspaceAtIndexZero", Text("abc") + Keys{kHome, kBackspace}, "bc", 0, false, 0},
        KeyCase{"CtrlHIsBackspace", Text("abc") + Keys{Ctrl('H')}, "ab", 2, false, 0},
        KeyCase{"BackspaceOnEmptyLine", Keys{kBackspace}, "", 0, false, 0},
        KeyCase{"DelUnderCursor", Text("abc") + Keys{kHome, kDel}, "bc", 0, false, 0},
        KeyCase{"DelAtEnd", Text("abc") + Keys{kDel}, "abc", 3, false, 0},
        KeyCase{"TabAtZero", Keys{kTab}, "        ", 8, false, 0},
        KeyCase{"TabAtSix", Text("abcdef") + Keys{kTab}, "abcdef  ", 8, false, 0},
        KeyCase{"TabAtEight", Text("abcdefgh") + Keys{Ctrl('I')}, "abcdefgh        ", 16, false, 0},
        KeyCase{"TabOverwrites", Text("abcdefghij") + Keys{kHome, kTab}, "        ij", 8, false, 0},
        KeyCase{"TabInserts", Text("ab") + Keys{kHome, kIns, kTab}, "        ab", 8, true, 0},
        KeyCase{"RightAtEndAddsBlank", Text("abc") + Keys{kRight}, "abc ", 4, false, 0},
        KeyCase{"RightInsideMoves", Text("abc") + Keys{kHome, kRight}, "abc", 1, false, 0},
        KeyCase{"CtrlBackslashIsRight", Text("ab") + Keys{PcKey{28, 0}}, "ab ", 3, false, 0},
        KeyCase{"LeftAtZero", Keys{kLeft}, "", 0, false, 0},
        KeyCase{"CtrlBracketIsLeft", Text("ab") + Keys{PcKey{29, 0}}, "ab", 1, false, 0},
        KeyCase{"HomeAndCtrlK", Text("abc") + Keys{Ctrl('K')}, "abc", 0, false, 0},
        KeyCase{"EndAndCtrlN", Text("abc") + Keys{kHome, Ctrl('N')}, "abc", 3, false, 0},
        KeyCase{"HomeThenEnd", Text("abc") + Keys{kHome, kEnd}, "abc", 3, false, 0},
        KeyCase{"CtrlEndCutsFromCursor",
                Text("abcdef") + Repeat(kLeft, 3) + Keys{Ext(scan::kCtrlEnd)}, "abc", 3, false, 0},
        KeyCase{"CtrlE", Text("abcdef") + Keys{kHome, Ctrl('E')}, "", 0, false, 0},
        KeyCase{"EscErases", Text("abc") + Keys{kLeft, kEsc}, "", 0, false, 0},
        KeyCase{"CtrlUErases", Text("abc") + Keys{Ctrl('U')}, "", 0, false, 0},
        KeyCase{"CtrlJDoesNothing", Text("abc") + Keys{Ctrl('J')}, "abc", 3, false, 0},
        KeyCase{"UpDownBeep", Text("ab") + Keys{Ext(scan::kUp), Ext(scan::kDown)}, "ab", 2, false,
                2},
        KeyCase{"ControlCharactersBeep", Keys{Ctrl('G'), Ctrl('L'), PcKey{30, 0}, PcKey{31, 0}}, "",
                0, false, 4},
        KeyCase{"ExtendedKeysBeep",
                Keys{Ext(scan::kPgUp), Ext(scan::kPgDn), Ext(scan::kCtrlHome), Ext(scan::kCtrlPgUp),
                     Ext(scan::kCtrlPgDn), Ext(scan::kCtrlPrtSc), Ext(scan::kTab), Ext(scan::kTwo)},
                "", 0, false, 8},
        KeyCase{"AltKeysBeep",
                Keys{Ext(0x10), Ext(0x1E), Ext(0x32), Ext(scan::kAlt1), Ext(scan::kAltEquals)}, "",
                0, false, 5},
        KeyCase{"ShiftedFunctionKeysBeep",
                Keys{Ext(scan::kShiftF1), Ext(0x67), Ext(0x71), Ext(scan::kShiftF11),
                     Ext(scan::kAltF12)},
                "", 0, false, 5},
        KeyCase{"FunctionKeysDoNothing",
                Keys{Ext(scan::kF1), Ext(0x44), Ext(scan::kF11), Ext(scan::kF12)}, "", 0, false, 0},
        KeyCase{"OtherExtendedKeysAreIgnored", Keys{Ext(0x01), Ext(0), Ext(0x8D)}, "", 0, false, 0},
        KeyCase{"ControlCharactersPlaced",
                Keys{Ctrl('A'), Ctrl('D'), Ctrl('O'), Ctrl('P'), Ctrl('Q'), Ctrl('S'), Ctrl('V'),
                     Ctrl('Z')},
                "\x01\x04\x0F\x10\x11\x13\x16\x1A", 8, false, 0},
        KeyCase{"HighCharactersPlaced", Text("\x80\xFE\xFF"), "\x80\xFE\xFF", 3, false, 0}),
    [](const testing::TestParamInfo<KeyCase>& p) { return std::string(p.param.name); });

// Keys marked to switch insert mode off do so; the others leave it on.
struct InsertCase {
  const char* name;
  // Sent once, to an editor that is in insert mode with the cursor in the middle of "abcd".
  PcKey key;
  bool insertAfter;
};

void PrintTo(const InsertCase& c, std::ostream* out) {
  *out << c.name;
}

class LineEditorInsertModeTest : public testing::TestWithParam<InsertCase> {};

// Ins has to come last in the setup, because Left itself switches insert mode off. The cursor then
// stands at 2 with text on both sides, so Backspace and Del each have a character to remove.
TEST_P(LineEditorInsertModeTest, KeyLeavesInsertMode) {
  LineEditor editor;
  Feed(editor, Text("abcd") + Keys{kLeft, kLeft, kIns});
  // Without this check, a setup that failed to switch insert mode on would let the cases expecting
  // false pass for no reason.
  ASSERT_TRUE(editor.InsertMode());
  editor.HandleKey(GetParam().key);
  EXPECT_EQ(editor.InsertMode(), GetParam().insertAfter);
}

// Ctrl-J changes neither the text nor the cursor in the key table above, yet here it ends insert
// mode. Backspace, Del and Tab change the text and leave the mode on.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditorInsertModeTest,
    testing::Values(InsertCase{"Enter", kEnter, false}, InsertCase{"Left", kLeft, false},
                    InsertCase{"Right", kRight, false}, InsertCase{"Home", kHome, false},
                    InsertCase{"End", kEnd, false}, InsertCase{"CtrlLeft", Ctrl('B'), false},
                    InsertCase{"CtrlRight", Ext(scan::kCtrlRight), false},
                    InsertCase{"CtrlEnd", Ctrl('E'), false}, InsertCase{"Esc", kEsc, false},
                    InsertCase{"CtrlJ", Ctrl('J'), false},
                    InsertCase{"Backspace", kBackspace, true}, InsertCase{"Del", kDel, true},
                    InsertCase{"Tab", kTab, true}, InsertCase{"CtrlT", Ctrl('T'), true},
                    InsertCase{"CtrlC", Ctrl('C'), true}, InsertCase{"Up", Ext(scan::kUp), true},
                    InsertCase{"F1", Ext(scan::kF1), true},
                    InsertCase{"Character", PcKey{'x', 0}, true}),
    [](const testing::TestParamInfo<InsertCase>& p) { return std::string(p.param.name); });

// One editor takes all six keys in turn: EndLine and Break are only reports to the caller, and the
// editor still accepts keys afterwards. Ctrl-M ends the line just as Enter does, although its scan
// code is 0.
TEST(LineEditorOutcomeTest, EnterCtrlCAndCtrlTGoToTheCaller) {
  LineEditor editor;
  EXPECT_EQ(editor.HandleKey(kEnter).outcome, KeyOutcome::EndLine);
  EXPECT_EQ(editor.HandleKey(Ctrl('M')).outcome, KeyOutcome::EndLine);
  EXPECT_EQ(editor.HandleKey(Ctrl('C')).outcome, KeyOutcome::Break);
  EXPECT_EQ(editor.HandleKey(Ctrl('T')).outcome, KeyOutcome::ToggleFunctionKeys);
  EXPECT_EQ(editor.HandleKey(kLeft).outcome, KeyOutcome::Editing);
  EXPECT_EQ(editor.HandleKey(PcKey{'a', 0}).outcome, KeyOutcome::Editing);
}

TEST(LineEditorOutcomeTest, EnterPlacesThePendingGroupFirst) {
  LineEditor editor;
  editor.HandleKey(PcKey{'a', 0});
  editor.HandleKey(PcKey{'b', 0});
  // Both letters are still pending, so the line is empty up to the moment Enter arrives.
  EXPECT_EQ(editor.Line(), "");
  const KeyResult result = editor.HandleKey(kEnter);
  EXPECT_EQ(result.outcome, KeyOutcome::EndLine);
  EXPECT_EQ(editor.Line(), "ab");
  // The result of Enter also reports the text it placed: "ab" went into an empty line, so the
  // change begins at index 0.
  EXPECT_EQ(result.edit.from, 0u);
}

// Words: a run of A-Z, a-z and 0-9.
struct WordCase {
  const char* name;
  std::string line;
  // Reached by pressing Right this many times from Home. It must not exceed the length of the
  // line, since Right at the end appends a blank and would alter the text under test.
  std::size_t start;
  PcKey key;
  std::size_t cursor;
};

void PrintTo(const WordCase& c, std::ostream* out) {
  *out << c.name;
}

class LineEditorWordsTest : public testing::TestWithParam<WordCase> {};

TEST_P(LineEditorWordsTest, MovesByWords) {
  const WordCase& c = GetParam();
  LineEditor editor;
  Feed(editor, Text(c.line) + Keys{kHome} + Repeat(kRight, static_cast<int>(c.start)));
  ASSERT_EQ(editor.Cursor(), c.start);
  // Feed has left nothing pending, so the word key has no text to place and the line must come out
  // unchanged.
  editor.HandleKey(c.key);
  EXPECT_EQ(editor.Cursor(), c.cursor);
  EXPECT_EQ(editor.Line(), c.line);
}

const PcKey kWordLeft = Ext(scan::kCtrlLeft);
const PcKey kWordRight = Ext(scan::kCtrlRight);

// A move to the left skips separators and then the word before them: in "a\b.c" it goes from 4
// over the dot to 2. A move to the right skips the rest of the word and then the separators, so
// "abc  def" goes from 3 to 5, and from the last word it stops at the end of the line. The literal
// with \x82 is split because the following b is a hex digit and would be read as part of the
// escape.
INSTANTIATE_TEST_SUITE_P(
    Words, LineEditorWordsTest,
    testing::Values(WordCase{"LeftFromEnd", "abc def", 7, kWordLeft, 4},
                    WordCase{"LeftInsideWord", "abc def", 5, kWordLeft, 4},
                    WordCase{"LeftFromWordStart", "abc def", 4, kWordLeft, 0},
                    WordCase{"LeftAtZero", "abc", 0, kWordLeft, 0},
                    WordCase{"LeftOverLeadingBlanks", "  abc", 2, Ctrl('B'), 0},
                    WordCase{"LeftOverPunctuation", "a\\b.c", 4, kWordLeft, 2},
                    WordCase{"RightFromZero", "abc def", 0, kWordRight, 4},
                    WordCase{"RightInsideWord", "abc def", 1, Ctrl('F'), 4},
                    WordCase{"RightFromBlank", "abc  def", 3, kWordRight, 5},
                    WordCase{"RightFromLastWord", "abc def", 4, kWordRight, 7},
                    WordCase{"RightOverTrailingBlanks", "abc   ", 0, kWordRight, 6},
                    WordCase{"DigitsAreWordCharacters", "a1b2 c", 0, kWordRight, 5},
                    WordCase{"AccentedLetterSeparates",
                             "a\x82"
                             "b",
                             0, kWordRight, 2},
                    WordCase{"PathComponents", "C:\\GAMES\\CARDS", 14, kWordLeft, 9}),
    [](const testing::TestParamInfo<WordCase>& p) { return std::string(p.param.name); });

// The 255-character limit: a group is refused whole, with one beep.
TEST(LineEditorLimitTest, OverwriteRefusesThe256thCharacterButReplacesInside) {
  // The same key meets the limit or not depending on the cursor. At index 255 a character would
  // make the line longer and is refused, while at index 0 it replaces one and the length stays
  // 255.
  LineEditor editor;
  const std::string full(255, 'a');
  Outcome out = Feed(editor, Text(full));
  ASSERT_EQ(out.line.size(), 255u);
  out = Feed(editor, Text("x"));
  EXPECT_EQ(out.line, full);
  EXPECT_EQ(out.cursor, 255u);
  EXPECT_EQ(out.beeps, 1);
  out = Feed(editor, Keys{kHome} + Text("y"));
  EXPECT_EQ(out.line, "y" + full.substr(1));
  EXPECT_EQ(out.beeps, 0);
}

// Right at the end of a shorter line adds a blank. Here there is no room for one, so the line
// keeps its length and the key beeps.
TEST(LineEditorLimitTest, RightAtTheLimitBeeps) {
  LineEditor editor;
  Feed(editor, Text(std::string(255, 'a')));
  const Outcome out = Feed(editor, Keys{kRight});
  EXPECT_EQ(out.line.size(), 255u);
  EXPECT_EQ(out.beeps, 1);
}

// In overwrite mode the group's end is what counts, not the length of the line: the line is
// already full, yet five characters from 250 still fit because they replace the last five.
TEST(LineEditorLimitTest, OverwriteGroupCountsFromTheCursor) {
  LineEditor editor;
  Feed(editor, Text(std::string(255, 'a')) + Repeat(kLeft, 5));
  ASSERT_EQ(editor.Cursor(), 250u);
  // Type-ahead makes the six digits one group. Placed one by one, the first five would go in and
  // only the sixth would be refused.
  Outcome out = Feed(editor, Text("123456"), true);  // 250 + 6 > 255
  EXPECT_EQ(out.line, std::string(255, 'a'));
  EXPECT_EQ(out.cursor, 250u);
  EXPECT_EQ(out.beeps, 1);
  out = Feed(editor, Text("12345"), true);  // ends exactly at 255
  EXPECT_EQ(out.line, std::string(250, 'a') + "12345");
  EXPECT_EQ(out.beeps, 0);
}

// Inserting lengthens the line wherever the cursor is, so 250 + 6 = 256 is refused even at index
// 0, while 250 + 5 = 255 just fits. Typing does not end insert mode, so the later groups are
// inserted as well.
TEST(LineEditorLimitTest, InsertGroupCountsTheWholeLine) {
  LineEditor editor;
  Feed(editor, Text(std::string(250, 'a')) + Keys{kHome, kIns});
  Outcome out = Feed(editor, Text("123456"), true);
  EXPECT_EQ(out.line, std::string(250, 'a'));
  EXPECT_EQ(out.cursor, 0u);
  EXPECT_EQ(out.beeps, 1);
  out = Feed(editor, Text("12345"), true);
  EXPECT_EQ(out.line, "12345" + std::string(250, 'a'));
  EXPECT_EQ(out.cursor, 5u);
  EXPECT_EQ(out.beeps, 0);
  out = Feed(editor, Text("x"));
  EXPECT_EQ(out.line.size(), 255u);
  EXPECT_EQ(out.beeps, 1);
}

// The blanks of one Tab stand or fall together: five would still fit after 250, but the tab stop
// at 256 is out of reach, so none are placed.
TEST(LineEditorLimitTest, TabIsRefusedWholeNearTheLimit) {
  LineEditor editor;
  Feed(editor, Text(std::string(250, 'a')));
  Outcome out = Feed(editor, Keys{kTab});  // 6 blanks would make 256
  EXPECT_EQ(out.line.size(), 250u);
  EXPECT_EQ(out.beeps, 1);
  // The first editor already holds 250 characters, so the case that fits needs an empty one.
  LineEditor shorter;
  out = Feed(shorter, Text(std::string(247, 'a')) + Keys{kTab});  // one blank, to 248
  EXPECT_EQ(out.line, std::string(247, 'a') + " ");
  EXPECT_EQ(out.beeps, 0);
}

// The pending group: up to 16 typed characters placed together.
TEST(LineEditorGroupTest, SeventeenthCharacterPlacesTheGroupFirst) {
  // The 16 letters fill the group exactly. None of them changes the line, and the 17th forces the
  // placement and then starts a new group of its own.
  LineEditor editor;
  const std::string typed = "abcdefghijklmnop";
  for (char c : typed) {
    const KeyResult result = editor.HandleKey(PcKey{static_cast<std::uint8_t>(c), 0});
    EXPECT_FALSE(result.edit.TextChanged());
  }
  EXPECT_EQ(editor.Line(), "");
  EXPECT_EQ(editor.Pending(), typed);
  const KeyResult result = editor.HandleKey(PcKey{'q', 0});
  EXPECT_EQ(result.edit.from, 0u);
  // The old length is that of the line before the 16 letters went in, which was empty.
  EXPECT_EQ(result.edit.oldLength, 0u);
  EXPECT_EQ(editor.Line(), typed);
  EXPECT_EQ(editor.Pending(), "q");
}

// One key causes two changes here, and its result merges them. Placing "xy" changes the line from
// index 3 at length 3, and Backspace then removes index 4 at length 5. The merged edit keeps the
// smaller index, 3, and the length before both changes, 3.
TEST(LineEditorGroupTest, OtherKeyPlacesTheGroupBeforeActing) {
  LineEditor editor;
  Feed(editor, Text("abc"));
  editor.HandleKey(PcKey{'x', 0});
  editor.HandleKey(PcKey{'y', 0});
  const KeyResult result = editor.HandleKey(kBackspace);  // places "xy", then removes the y
  EXPECT_EQ(editor.Line(), "abcx");
  EXPECT_EQ(editor.Cursor(), 4u);
  EXPECT_EQ(result.edit.from, 3u);
  EXPECT_EQ(result.edit.oldLength, 3u);
}

TEST(LineEditorGroupTest, RefusedGroupIsDroppedWithOneBeep) {
  LineEditor editor;
  Feed(editor, Text(std::string(250, 'a')));
  // HandleKey is called directly so that the six digits stay together as one group and the refusal
  // comes from the PlacePending call below.
  for (char c : std::string("123456")) editor.HandleKey(PcKey{static_cast<std::uint8_t>(c), 0});
  const Edit edit = editor.PlacePending();
  EXPECT_EQ(edit.beeps, 1);
  EXPECT_FALSE(edit.TextChanged());
  // The refused characters are dropped, not kept for a later attempt, so they cannot turn up once
  // the line has room again.
  EXPECT_EQ(editor.Pending(), "");
  EXPECT_EQ(editor.Line(), std::string(250, 'a'));
}

// What an edit reports for the display.
TEST(LineEditorEditTest, ReportsFirstChangedIndexAndOldLength) {
  // The cursor stands at 2, so Backspace removes the b at index 1 and the old length is 6.
  // EraseLine then reports 5, the length left by Backspace. Moving the cursor or erasing a line
  // that is already empty does not count as a text change.
  LineEditor editor;
  Feed(editor, Text("abcdef") + Keys{kHome, kRight, kRight});
  Edit edit = editor.Backspace();
  EXPECT_EQ(edit.from, 1u);
  EXPECT_EQ(edit.oldLength, 6u);
  edit = editor.Left();
  EXPECT_FALSE(edit.TextChanged());
  edit = editor.EraseLine();
  EXPECT_EQ(edit.from, 0u);
  EXPECT_EQ(edit.oldLength, 5u);
  edit = editor.EraseLine();
  EXPECT_FALSE(edit.TextChanged());
}

// Edit is filled in the order from, oldLength, beeps. Then takes the smaller index, min(5, 2) = 2,
// adds the beeps, 1 + 1 = 2, and keeps the first length, 10, because that is how long the text was
// before either edit. The 7 describes only the state between the two.
TEST(LineEditorEditTest, ThenKeepsTheEarliestChangeAndTheFirstLength) {
  Edit first{5, 10, 1};
  first.Then(Edit{2, 7, 1});
  EXPECT_EQ(first.from, 2u);
  EXPECT_EQ(first.oldLength, 10u);
  EXPECT_EQ(first.beeps, 2);
  // Merging two edits that changed nothing must not produce a text change, though their beeps
  // still add up.
  Edit unchanged{Edit::kUnchanged, 4, 0};
  unchanged.Then(Edit{Edit::kUnchanged, 4, 1});
  EXPECT_FALSE(unchanged.TextChanged());
  EXPECT_EQ(unchanged.beeps, 1);
}

}  // namespace
}  // namespace renfold::console
