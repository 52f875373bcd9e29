#include "console/host/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/host/terminal/pc_key_table.h"

namespace renfold::host::terminal {
namespace {

using namespace std::string_view_literals;

constexpr std::uint8_t S = modifier::kShift;
constexpr std::uint8_t A = modifier::kAlt;
constexpr std::uint8_t C = modifier::kCtrl;

// What a press should look like: the key that was pressed, the shift state and the key code.
struct Press {
  std::uint8_t scan;
  bool extended;
  std::uint8_t modifiers;
  bool givesKey;
  PcKey key;
  bool beeps = false;  // a character the code page lacks
};

// A key that types a character.
Press Char(std::uint8_t character, std::uint8_t scanCode, std::uint8_t modifiers = 0) {
  return {scanCode, false, modifiers, true, {character, scanCode}};
}
// A key of the enhanced cursor block: character 0 and the code for the shift state.
Press Grey(std::uint8_t scanCode, std::uint8_t code, std::uint8_t modifiers = 0) {
  return {scanCode, true, modifiers, true, {0, code}};
}
// A function key, Alt with a typing key and the like: character 0.
Press Special(std::uint8_t scanCode, std::uint8_t code, std::uint8_t modifiers = 0) {
  return {scanCode, false, modifiers, true, {0, code}};
}
// A character beyond ASCII: scan code 0.
Press Cp437(std::uint8_t character) {
  return {0, false, 0, true, {character, 0}};
}
// A character that code page 437 lacks: no key, a beep.
Press Lacking() {
  return {0, false, 0, false, {}, true};
}

std::string Describe(const KeyEvent& e) {
  char text[96];
  std::snprintf(text, sizeof text, "scan %02X%s%s%s%s key %s %02X/%02X%s", e.scan,
                e.extended ? " ext" : "", e.shift ? " shift" : "", e.ctrl ? " ctrl" : "",
                e.alt ? " alt" : "", e.givesKey ? "yes" : "no", e.key.character, e.key.scan,
                e.unplaceable ? " beep" : "");
  return text;
}

std::string Describe(const Press& p) {
  KeyEvent e;
  e.scan = p.scan;
  e.extended = p.extended;
  e.shift = (p.modifiers & S) != 0;
  e.ctrl = (p.modifiers & C) != 0;
  e.alt = (p.modifiers & A) != 0;
  e.givesKey = p.givesKey;
  e.key = p.key;
  e.unplaceable = p.beeps;
  return Describe(e);
}

std::vector<std::string> Got(const std::vector<KeyEvent>& events) {
  std::vector<std::string> out;
  for (const KeyEvent& e : events) {
    EXPECT_FALSE(e.release);
    out.push_back(Describe(e));
  }
  return out;
}

std::vector<std::string> Expect(const std::vector<Press>& presses) {
  std::vector<std::string> out;
  for (const Press& p : presses) out.push_back(Describe(p));
  return out;
}

std::vector<KeyEvent> DecodeWhole(std::string_view bytes) {
  KeyDecoder decoder;
  decoder.Feed(bytes);
  EXPECT_FALSE(decoder.EscapePending());
  return decoder.TakeEvents();
}

std::vector<KeyEvent> DecodeByteByByte(std::string_view bytes) {
  KeyDecoder decoder;
  std::vector<KeyEvent> events;
  for (char c : bytes) {
    decoder.Feed(static_cast<std::uint8_t>(c));
    for (const KeyEvent& e : decoder.TakeEvents()) events.push_back(e);
  }
  EXPECT_FALSE(decoder.EscapePending());
  return events;
}

struct Case {
  const char* name;
  std::string_view bytes;
  std::vector<Press> presses;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // Cursor keys, normal and application mode, with xterm modifiers.
      {"up", "\x1b[A", {Grey(0x48, 0x48)}},
      {"up ss3", "\x1bOA", {Grey(0x48, 0x48)}},
      {"down", "\x1b[B", {Grey(0x50, 0x50)}},
      {"right ss3", "\x1bOC", {Grey(0x4D, 0x4D)}},
      {"left", "\x1b[D", {Grey(0x4B, 0x4B)}},
      {"ctrl-left", "\x1b[1;5D", {Grey(0x4B, 0x73, C)}},
      {"ctrl-right", "\x1b[1;5C", {Grey(0x4D, 0x74, C)}},
      {"ctrl-up", "\x1b[1;5A", {Grey(0x48, 0x8D, C)}},
      {"shift-up", "\x1b[1;2A", {Grey(0x48, 0x48, S)}},
      {"alt-down", "\x1b[1;3B", {Grey(0x50, 0xA0, A)}},
      {"ctrl-shift-left", "\x1b[1;6D", {Grey(0x4B, 0x73, C | S)}},
      {"ctrl-left ss3 modifier", "\x1bO5D", {Grey(0x4B, 0x73, C)}},
      {"rxvt ctrl-left", "\x1bOd", {Grey(0x4B, 0x73, C)}},
      {"rxvt ctrl-right", "\x1bOc", {Grey(0x4D, 0x74, C)}},
      {"rxvt ctrl-up", "\x1bOa", {Grey(0x48, 0x8D, C)}},
      {"rxvt shift-down", "\x1b[b", {Grey(0x50, 0x50, S)}},
      {"alt by esc prefix", "\x1b\x1b[A", {Grey(0x48, 0x98, A)}},
      // The editing block.
      {"home csi H", "\x1b[H", {Grey(0x47, 0x47)}},
      {"end csi F", "\x1b[F", {Grey(0x4F, 0x4F)}},
      {"home ss3", "\x1bOH", {Grey(0x47, 0x47)}},
      {"end ss3", "\x1bOF", {Grey(0x4F, 0x4F)}},
      {"home 1~", "\x1b[1~", {Grey(0x47, 0x47)}},
      {"end 4~", "\x1b[4~", {Grey(0x4F, 0x4F)}},
      {"rxvt home 7~", "\x1b[7~", {Grey(0x47, 0x47)}},
      {"rxvt end 8~", "\x1b[8~", {Grey(0x4F, 0x4F)}},
      {"ins", "\x1b[2~", {Grey(0x52, 0x52)}},
      {"del", "\x1b[3~", {Grey(0x53, 0x53)}},
      {"pgup", "\x1b[5~", {Grey(0x49, 0x49)}},
      {"pgdn", "\x1b[6~", {Grey(0x51, 0x51)}},
      {"ctrl-home", "\x1b[1;5H", {Grey(0x47, 0x77, C)}},
      {"ctrl-end", "\x1b[1;5F", {Grey(0x4F, 0x75, C)}},
      {"ctrl-pgup", "\x1b[5;5~", {Grey(0x49, 0x84, C)}},
      {"ctrl-pgdn", "\x1b[6;5~", {Grey(0x51, 0x76, C)}},
      {"rxvt ctrl-pgup", "\x1b[5^", {Grey(0x49, 0x84, C)}},
      {"rxvt ctrl-home", "\x1b[7^", {Grey(0x47, 0x77, C)}},
      {"rxvt ctrl-end", "\x1b[8^", {Grey(0x4F, 0x75, C)}},
      {"rxvt shift-ins", "\x1b[2$", {Grey(0x52, 0x52, S)}},
      {"shift-tab", "\x1b[Z", {Special(0x0F, 0x0F, S)}},
      // Function keys.
      {"f1 ss3", "\x1bOP", {Special(0x3B, 0x3B)}},
      {"f4 ss3", "\x1bOS", {Special(0x3E, 0x3E)}},
      {"f1 vt220", "\x1b[11~", {Special(0x3B, 0x3B)}},
      {"f4 vt220", "\x1b[14~", {Special(0x3E, 0x3E)}},
      {"f5", "\x1b[15~", {Special(0x3F, 0x3F)}},
      {"f6", "\x1b[17~", {Special(0x40, 0x40)}},
      {"f10", "\x1b[21~", {Special(0x44, 0x44)}},
      {"f11", "\x1b[23~", {Special(0x57, 0x85)}},
      {"f12", "\x1b[24~", {Special(0x58, 0x86)}},
      {"linux f1", "\x1b[[A", {Special(0x3B, 0x3B)}},
      {"linux f5", "\x1b[[E", {Special(0x3F, 0x3F)}},
      {"shift-f1", "\x1b[1;2P", {Special(0x3B, 0x54, S)}},
      {"ctrl-f1", "\x1b[1;5P", {Special(0x3B, 0x5E, C)}},
      {"alt-f1", "\x1b[1;3P", {Special(0x3B, 0x68, A)}},
      {"meta-f1 as alt", "\x1b[1;9P", {Special(0x3B, 0x68, A)}},
      {"ctrl-f3 is not a cursor report", "\x1b[1;5R", {Special(0x3D, 0x60, C)}},
      {"shift-f5", "\x1b[15;2~", {Special(0x3F, 0x58, S)}},
      {"ctrl-f10", "\x1b[21;5~", {Special(0x44, 0x67, C)}},
      {"alt-f10", "\x1b[21;3~", {Special(0x44, 0x71, A)}},
      {"shift-f11", "\x1b[23;2~", {Special(0x57, 0x87, S)}},
      {"shift-f12", "\x1b[24;2~", {Special(0x58, 0x88, S)}},
      {"ctrl-f11", "\x1b[23;5~", {Special(0x57, 0x89, C)}},
      {"ctrl-f12", "\x1b[24;5~", {Special(0x58, 0x8A, C)}},
      {"alt-f11", "\x1b[23;3~", {Special(0x57, 0x8B, A)}},
      {"alt-f12", "\x1b[24;3~", {Special(0x58, 0x8C, A)}},
      {"ctrl-alt-f1: alt wins", "\x1b[1;7P", {Special(0x3B, 0x68, C | A)}},
      {"rxvt shift-f3", "\x1b[25~", {Special(0x3D, 0x56, S)}},
      {"rxvt shift-f10", "\x1b[34~", {Special(0x44, 0x5D, S)}},
      {"rxvt ctrl-f1", "\x1b[11^", {Special(0x3B, 0x5E, C)}},
      {"rxvt shift-f12", "\x1b[24$", {Special(0x58, 0x88, S)}},
      {"alt-f5 by esc prefix", "\x1b\x1b[15~", {Special(0x3F, 0x6C, A)}},
      // The keypad in application mode.
      {"pad star", "\x1bOj", {Char('*', 0x37)}},
      {"ctrl pad star", "\x1bO5j", {Special(0x37, 0x72, C)}},
      {"ctrl pad star csi", "\x1b[1;5j", {Special(0x37, 0x72, C)}},
      {"pad enter", "\x1bOM", {{0x1C, true, 0, true, {13, 0x1C}}}},
      {"pad 7", "\x1bOw", {Char('7', 0x47)}},
      {"pad minus", "\x1bOm", {Char('-', 0x4A)}},
      // Alt with a typing key, by ESC prefix.
      {"alt-a",
       "\x1b"
       "a",
       {Special(0x1E, 0x1E, A)}},
      {"alt-q", "\x1bq", {Special(0x10, 0x10, A)}},
      {"alt-p", "\x1bp", {Special(0x19, 0x19, A)}},
      {"alt-l", "\x1bl", {Special(0x26, 0x26, A)}},
      {"alt-z", "\x1bz", {Special(0x2C, 0x2C, A)}},
      {"alt-m", "\x1bm", {Special(0x32, 0x32, A)}},
      {"alt-shift-a",
       "\x1b"
       "A",
       {Special(0x1E, 0x1E, S | A)}},
      {"alt-1",
       "\x1b"
       "1",
       {Special(0x02, 0x78, A)}},
      {"alt-0",
       "\x1b"
       "0",
       {Special(0x0B, 0x81, A)}},
      {"alt-minus", "\x1b-", {Special(0x0C, 0x82, A)}},
      {"alt-equals", "\x1b=", {Special(0x0D, 0x83, A)}},
      {"alt-backspace", "\x1b\x7f", {Special(0x0E, 0x0E, A)}},
      // Control bytes.
      {"ctrl-c", "\x03", {Char(3, 0x2E, C)}},
      {"ctrl-a", "\x01", {Char(1, 0x1E, C)}},
      {"ctrl-z", "\x1a", {Char(26, 0x2C, C)}},
      {"ctrl-j", "\n", {Char(10, 0x24, C)}},
      {"ctrl-2", "\0"sv, {Char(0, 0x03, C)}},
      {"ctrl-backslash", "\x1c", {Char(28, 0x2B, C)}},
      {"ctrl-]", "\x1d", {Char(29, 0x1B, C)}},
      {"ctrl-^", "\x1e", {Char(30, 0x07, C)}},
      {"ctrl-_", "\x1f", {Char(31, 0x0C, C)}},
      {"backspace 127", "\x7f", {Char(8, 0x0E)}},
      {"backspace 8", "\x08", {Char(8, 0x0E)}},
      {"enter", "\r", {Char(13, 0x1C)}},
      {"tab", "\t", {Char(9, 0x0F)}},
      {"esc then ctrl-c: two keys", "\x1b\x03", {Char(27, 0x01), Char(3, 0x2E, C)}},
      // Printable ASCII with US-layout scan codes.
      {"letter", "a", {Char('a', 0x1E)}},
      {"capital", "Q", {Char('Q', 0x10, S)}},
      {"digit", "1", {Char('1', 0x02)}},
      {"shifted digit", "!", {Char('!', 0x02, S)}},
      {"asterisk is shift-8", "*", {Char('*', 0x09, S)}},
      {"plus is shift-equals", "+", {Char('+', 0x0D, S)}},
      {"space", " ", {Char(' ', 0x39)}},
      {"backslash", "\\", {Char('\\', 0x2B)}},
      {"colon", ":", {Char(':', 0x27, S)}},
      {"tilde", "~", {Char('~', 0x29, S)}},
      {"question mark", "?", {Char('?', 0x35, S)}},
      // UTF-8 to code page 437.
      {"e acute", "\xc3\xa9", {Cp437(0x82)}},
      {"u umlaut", "\xc3\xbc", {Cp437(0x81)}},
      {"box line", "\xe2\x94\x80", {Cp437(0xC4)}},
      {"alpha", "\xce\xb1", {Cp437(0xE0)}},
      {"euro has no byte: a beep", "\xe2\x82\xac", {Lacking()}},
      {"emoji has no byte: a beep", "\xf0\x9f\x98\x80", {Lacking()}},
      {"control symbol is not a key: a beep", "\xe2\x99\xa5", {Lacking()}},
      {"broken character",
       "\xc3"
       "a",
       {Char('a', 0x1E)}},
      {"overlong form", "\xc0\x80", {}},
      {"stray continuation", "\x80", {}},
      // Unknown sequences are dropped whole.
      {"bracketed paste mark", "\x1b[200~", {}},
      {"device attributes reply", "\x1b[?1;2c", {}},
      {"focus in", "\x1b[I", {}},
      {"unknown ss3", "\x1bOz", {}},
      {"unknown number", "\x1b[99~", {}},
      {"too many parameters", "\x1b[1;2;3;4;5A", {}},
      {"intermediate byte", "\x1b[1 q", {}},
      {"cursor report not asked for", "\x1b[24;80R", {}},
      {"huge parameter", "\x1b[99999999999999999999~", {}},
      {"sequence cut by esc", "\x1b[1;\x1b[A", {Grey(0x48, 0x48)}},
      {"sequence cut by ctrl-c", "\x1b[1\x03", {Char(3, 0x2E, C)}},
  };
  return cases;
}

TEST(KeyDecoder, SequenceTableWholeByteByByteAndAmongOtherKeys) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const auto expected = Expect(c.presses);
    EXPECT_EQ(Got(DecodeWhole(c.bytes)), expected);
    EXPECT_EQ(Got(DecodeByteByByte(c.bytes)), expected);
    std::string chunk = "x";
    chunk.append(c.bytes);
    chunk.append("y");
    std::vector<std::string> surrounded = {Describe(Char('x', 0x2D))};
    surrounded.insert(surrounded.end(), expected.begin(), expected.end());
    surrounded.push_back(Describe(Char('y', 0x15)));
    EXPECT_EQ(Got(DecodeWhole(chunk)), surrounded);
  }
}

TEST(KeyDecoder, ASingleByteCharacterSetTypesItsCharacters) {
  HighByteCharacters latin1{};
  for (std::size_t i = 0; i < latin1.size(); ++i) latin1[i] = static_cast<char32_t>(0x80 + i);
  struct HighByteCase {
    std::string_view bytes;
    std::vector<std::uint8_t> typed;  // code page 437 characters
  };
  const HighByteCase cases[] = {
      {"\xE9", {0x82}},  // e acute
      {"a\xFC"
       "b",
       {'a', 0x81, 'b'}},          // u umlaut between letters
      {"\xA4\xE9", {0x82}},        // the currency sign: no such character
      {"\xC4\xE4", {0x8E, 0x84}},  // A and a umlaut, a lead byte of UTF-8 first
      {"\x85", {}},                // a control code of the set
  };
  for (const HighByteCase& c : cases) {
    KeyDecoder decoder;
    decoder.SetHighByteCharacters(latin1);
    decoder.Feed(c.bytes);
    std::vector<std::uint8_t> typed;
    for (const KeyEvent& event : decoder.TakeEvents()) {
      if (event.givesKey) typed.push_back(event.key.character);
    }
    EXPECT_EQ(typed, c.typed) << testing::PrintToString(c.bytes);
  }
  KeyDecoder utf8;  // without the table the same byte starts a UTF-8 character
  utf8.Feed("\xE9"sv);
  EXPECT_TRUE(utf8.TakeEvents().empty());
}

TEST(KeyDecoder, EveryAsciiByteTypesItself) {
  for (int byte = 0; byte < 128; ++byte) {
    if (byte == 27) continue;  // Esc waits for what follows
    SCOPED_TRACE(byte);
    const auto events = DecodeWhole(std::string(1, static_cast<char>(byte)));
    ASSERT_EQ(events.size(), 1u);
    ASSERT_TRUE(events[0].givesKey);
    EXPECT_EQ(events[0].key.character, byte == 127 ? 8 : byte);
    EXPECT_EQ(events[0].key.scan, events[0].scan);
    EXPECT_NE(events[0].scan, 0);
  }
}

TEST(KeyDecoder, AltWithEveryLetterGivesItsScanCode) {
  const std::string_view rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  const std::uint8_t firstScan[] = {0x10, 0x1E, 0x2C};
  for (std::size_t row = 0; row < 3; ++row) {
    for (std::size_t i = 0; i < rows[row].size(); ++i) {
      SCOPED_TRACE(rows[row][i]);
      const auto code = static_cast<std::uint8_t>(firstScan[row] + i);
      const std::string bytes = std::string("\x1b") + rows[row][i];
      EXPECT_EQ(Got(DecodeWhole(bytes)), Expect({Special(code, code, A)}));
    }
  }
}

struct PendingCase {
  const char* name;
  std::string_view bytes;
  std::vector<Press> presses;  // after the time-out
};

TEST(KeyDecoder, IncompleteEscapeResolvedOnTimeout) {
  const PendingCase cases[] = {
      {"lone esc", "\x1b", {Char(27, 0x01)}},
      {"two escs", "\x1b\x1b", {Char(27, 0x01), Char(27, 0x01)}},
      {"three escs", "\x1b\x1b\x1b", {Char(27, 0x01), Char(27, 0x01), Char(27, 0x01)}},
      {"alt-[", "\x1b[", {Special(0x1A, 0x1A, A)}},
      {"alt-shift-o", "\x1bO", {Special(0x18, 0x18, S | A)}},
      {"esc then alt-[", "\x1b\x1b[", {Char(27, 0x01), Special(0x1A, 0x1A, A)}},
      {"broken sequence", "\x1b[1;5", {}},
      {"broken linux f-key", "\x1b[[", {}},
      {"key before esc", "a\x1b", {Char('a', 0x1E), Char(27, 0x01)}},
  };
  for (const PendingCase& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder decoder;
    decoder.Feed(c.bytes);
    EXPECT_TRUE(decoder.EscapePending());
    auto events = decoder.TakeEvents();
    decoder.ResolvePending();
    EXPECT_FALSE(decoder.EscapePending());
    for (const KeyEvent& e : decoder.TakeEvents()) events.push_back(e);
    EXPECT_EQ(Got(events), Expect(c.presses));
    // What follows is read afresh.
    decoder.Feed("D");
    EXPECT_EQ(Got(decoder.TakeEvents()), Expect({Char('D', 0x20, S)}));
  }
}

TEST(KeyDecoder, EscFollowedInTimeIsAltEscResolvedIsEsc) {
  KeyDecoder decoder;
  decoder.Feed("\x1b");
  decoder.Feed("x");
  EXPECT_EQ(Got(decoder.TakeEvents()), Expect({Special(0x2D, 0x2D, A)}));

  decoder.Feed("\x1b");
  decoder.ResolvePending();
  decoder.Feed("x");
  EXPECT_EQ(Got(decoder.TakeEvents()), Expect({Char(27, 0x01), Char('x', 0x2D)}));
}

TEST(KeyDecoder, ResolveWithNothingPendingChangesNothing) {
  KeyDecoder decoder;
  decoder.Feed("\xc3");  // half a character is not an escape
  EXPECT_FALSE(decoder.EscapePending());
  decoder.ResolvePending();
  decoder.Feed("\xa9");
  EXPECT_EQ(Got(decoder.TakeEvents()), Expect({Cp437(0x82)}));
}

TEST(KeyDecoder, Utf8SplitAcrossChunks) {
  KeyDecoder decoder;
  decoder.Feed("a\xe2");
  decoder.Feed("\x94");
  decoder.Feed(
      "\x80"
      "b\xc3");
  decoder.Feed("\xbc");
  EXPECT_EQ(Got(decoder.TakeEvents()),
            Expect({Char('a', 0x1E), Cp437(0xC4), Char('b', 0x30), Cp437(0x81)}));
}

TEST(KeyDecoder, CursorReportTakenOnlyWhileExpected) {
  KeyDecoder decoder;
  decoder.ExpectCursorReport();
  EXPECT_TRUE(decoder.CursorReportExpected());
  const std::string_view typed = "ab\x1b[24;1R\x1b[1;5Dc";
  for (char ch : typed) decoder.Feed(static_cast<std::uint8_t>(ch));
  EXPECT_EQ(decoder.TakeCursorReport(), (CellPos{24, 1}));
  EXPECT_FALSE(decoder.TakeCursorReport());
  EXPECT_FALSE(decoder.CursorReportExpected());
  EXPECT_EQ(Got(decoder.TakeEvents()),
            Expect({Char('a', 0x1E), Char('b', 0x30), Grey(0x4B, 0x73, C), Char('c', 0x2E)}));

  // Once answered, the same form is a key again.
  decoder.Feed("\x1b[1;5R\x1b[24;1R");
  EXPECT_FALSE(decoder.TakeCursorReport());
  EXPECT_EQ(Got(decoder.TakeEvents()), Expect({Special(0x3D, 0x60, C)}));
}

TEST(KeyDecoder, CursorReportAfterCancelIsDropped) {
  KeyDecoder decoder;
  decoder.ExpectCursorReport();
  decoder.CancelCursorReport();
  decoder.Feed("\x1b[24;1R");
  EXPECT_FALSE(decoder.TakeCursorReport());
  EXPECT_TRUE(decoder.TakeEvents().empty());
}

TEST(KeyDecoder, EscTypedJustBeforeTheCursorReportStaysAKey) {
  KeyDecoder decoder;
  decoder.ExpectCursorReport();
  decoder.Feed("\x1b\x1b[3;7R");
  EXPECT_EQ(decoder.TakeCursorReport(), (CellPos{3, 7}));
  EXPECT_EQ(Got(decoder.TakeEvents()), Expect({Char(27, 0x01)}));
}

TEST(KeyDecoder, CursorReportNeedsRowAndColumn) {
  KeyDecoder decoder;
  decoder.ExpectCursorReport();
  decoder.Feed("\x1b[R\x1b[0;5R\x1b[?5;1R");
  EXPECT_FALSE(decoder.TakeCursorReport());
  EXPECT_TRUE(decoder.CursorReportExpected());
}

// The answer to the cursor-colour query (OSC 12 ; ?), ended by ST or BEL, among typed keys.
TEST(KeyDecoder, CursorColourAnswerTakenOnlyWhileExpected) {
  struct AnswerCase {
    std::string_view bytes;
    std::optional<std::string> colour;
  };
  const AnswerCase cases[] = {
      {"a\x1b]12;rgb:0000/0000/0000\x1b\\b", "rgb:0000/0000/0000"},
      {"a\x1b]12;rgb:ffff/00/c\x07"
       "b",
       "rgb:ffff/00/c"},
      {"a\x1b]12;#12ab34\x1b\\b", "#12ab34"},
      {"a\x1b]12;\x1b\\b", std::nullopt},           // no colour
      {"a\x1b]12;red\x1b\\b", std::nullopt},        // a name: not taken
      {"a\x1b]11;rgb:0/0/0\x1b\\b", std::nullopt},  // another colour's answer
      {"a\x1b]12;rgb:0/0/0\rb", std::nullopt},      // broken off: the CR is a key again
  };
  for (const AnswerCase& c : cases) {
    for (const bool byteByByte : {false, true}) {
      KeyDecoder decoder;
      decoder.ExpectCursorColourAnswer();
      if (byteByByte) {
        for (const char ch : c.bytes) decoder.Feed(static_cast<std::uint8_t>(ch));
      } else {
        decoder.Feed(c.bytes);
      }
      EXPECT_EQ(decoder.TakeCursorColourAnswer(), c.colour) << testing::PrintToString(c.bytes);
      std::vector<Press> keys = {Char('a', 0x1E)};
      if (c.bytes.find('\r') != std::string_view::npos) keys.push_back(Char(13, 0x1C));
      keys.push_back(Char('b', 0x30));
      EXPECT_EQ(Got(decoder.TakeEvents()), Expect(keys)) << testing::PrintToString(c.bytes);
      EXPECT_FALSE(decoder.TakeCursorColourAnswer());
    }
  }
}

// Strings that only terminals send (OSC, DCS, APC, PM) are never typed, whether an answer is
// expected or not: a late or unasked answer amid keys leaves the keys alone.
TEST(KeyDecoder, TerminalStringsAreNeverTyped) {
  const std::string_view strings[] = {
      "\x1b]12;rgb:ffff/0000/0000\x1b\\",  // a cursor colour answered after its wait
      "\x1b]12;rgb:ffff/0000/0000\x07",
      "\x1b]11;rgb:0000/0000/0000\x1b\\",  // another colour
      "\x1bP1$r0m\x1b\\",                  // a DCS answer
      "\x1bP>|xterm(379)\x1b\\",
      "\x1b_Gi=1;OK\x1b\\",          // an APC answer (graphics)
      "\x1b^privacy message\x1b\\",  // a PM
      "\x1b]2;title \xc3\xa9\x07",   // bytes beyond ASCII inside
      "\x1b]l\x1b\\",
      "\x1bPq#0;2;0;0;0\x18",  // cancelled by CAN
  };
  for (const std::string_view string : strings) {
    for (const bool expected : {false, true}) {
      for (const bool byteByByte : {false, true}) {
        SCOPED_TRACE(testing::PrintToString(string));
        const std::string bytes = "a" + std::string(string) + "b";
        KeyDecoder decoder;
        if (expected) decoder.ExpectCursorColourAnswer();
        std::vector<KeyEvent> events;
        if (byteByByte) {
          for (const char ch : bytes) decoder.Feed(static_cast<std::uint8_t>(ch));
        } else {
          decoder.Feed(bytes);
        }
        EXPECT_FALSE(decoder.EscapePending());
        EXPECT_EQ(Got(decoder.TakeEvents()), Expect({Char('a', 0x1E), Char('b', 0x30)}));
      }
    }
  }
}

// The colour is taken whenever its answer comes while it is expected, keys before it or not.
TEST(KeyDecoder, CursorColourAnswerTakenLateAmongKeys) {
  KeyDecoder decoder;
  decoder.ExpectCursorColourAnswer();
  decoder.Feed("xyz\x1b[A");
  decoder.ResolvePending();
  decoder.Feed("\x1b]12;rgb:ffff/0000/0000\x1b\\q");
  EXPECT_EQ(decoder.TakeCursorColourAnswer(), std::optional<std::string>("rgb:ffff/0000/0000"));
  EXPECT_EQ(Got(decoder.TakeEvents()), Expect({Char('x', 0x2D), Char('y', 0x15), Char('z', 0x2C),
                                               Grey(0x48, 0x48), Char('q', 0x10)}));
  // Once taken, or once cancelled, a second answer is still never typed and gives no colour.
  decoder.Feed("\x1b]12;#000000\x1b\\");
  EXPECT_FALSE(decoder.TakeCursorColourAnswer());
  EXPECT_TRUE(decoder.TakeEvents().empty());
}

// An introducer with nothing after it is Alt with its key: on the time-out, or when a key
// follows at once; a control typed inside a string ends it and stays a key.
TEST(KeyDecoder, StringIntroducerAloneIsAnAltKey) {
  struct IntroducerCase {
    std::string_view bytes;
    std::vector<Press> presses;
    bool resolve;
  };
  const IntroducerCase cases[] = {
      {"\x1b]", {Special(0x1B, 0x1B, A)}, true},
      {"\x1bP", {Special(0x19, 0x19, S | A)}, true},
      {"\x1b]\x03", {Special(0x1B, 0x1B, A), Char(3, 0x2E, C)}, false},
      {"\x1b]\r", {Special(0x1B, 0x1B, A), Char(13, 0x1C)}, false},
      {"\x1b]12;rgb:0\x03", {Char(3, 0x2E, C)}, false},  // the string dropped, Ctrl-C kept
      {"\x1b]12;rgb:0", {}, true},                       // cut short: dropped
      {"\x1b]12;rgb:0\x1b", {Char(27, 0x01)}, true},     // the last ESC stands for itself
  };
  for (const IntroducerCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    KeyDecoder decoder;
    decoder.Feed(c.bytes);
    EXPECT_EQ(decoder.EscapePending(), c.resolve);
    if (c.resolve) decoder.ResolvePending();
    EXPECT_FALSE(decoder.EscapePending());
    EXPECT_EQ(Got(decoder.TakeEvents()), Expect(c.presses));
  }
}

TEST(KeyDecoder, CursorColourAnswerCutShortIsDroppedOnTimeout) {
  KeyDecoder decoder;
  decoder.ExpectCursorColourAnswer();
  decoder.Feed("\x1b]12;rgb:00");
  EXPECT_TRUE(decoder.EscapePending());
  decoder.ResolvePending();
  EXPECT_FALSE(decoder.EscapePending());
  decoder.Feed("x");
  EXPECT_FALSE(decoder.TakeCursorColourAnswer());
  EXPECT_EQ(Got(decoder.TakeEvents()), Expect({Char('x', 0x2D)}));
}

TEST(KeyDecoder, OverlongOscIsDropped) {
  KeyDecoder decoder;
  decoder.ExpectCursorColourAnswer();
  decoder.Feed("\x1b]12;#" + std::string(200, '0') + "\x1b\\y");
  EXPECT_FALSE(decoder.TakeCursorColourAnswer());
  EXPECT_EQ(Got(decoder.TakeEvents()), Expect({Char('y', 0x15)}));
}

}  // namespace
}  // namespace renfold::host::terminal

namespace renfold::host::terminal {
namespace {

// With the cursor keys in their normal mode, SS3 with an arrow is Ctrl with it (PuTTY's form):
// the arrows alone send CSI there.
TEST(KeyDecoder, SsThreeArrowsAreCtrlInTheNormalCursorMode) {
  const struct {
    const char* name;
    std::string_view bytes;
    std::vector<Press> normal;
    std::vector<Press> otherwise;
  } cases[] = {
      {"SS3 D", "\x1bOD", {Grey(0x4B, 0x73, C)}, {Grey(0x4B, 0x4B)}},
      {"SS3 C", "\x1bOC", {Grey(0x4D, 0x74, C)}, {Grey(0x4D, 0x4D)}},
      {"SS3 A", "\x1bOA", {Grey(0x48, 0x8D, C)}, {Grey(0x48, 0x48)}},
      {"SS3 B", "\x1bOB", {Grey(0x50, 0x91, C)}, {Grey(0x50, 0x50)}},
      {"CSI D stays Left", "\x1b[D", {Grey(0x4B, 0x4B)}, {Grey(0x4B, 0x4B)}},
      {"SS3 H stays Home", "\x1bOH", {Grey(0x47, 0x47)}, {Grey(0x47, 0x47)}},
      {"SS3 with a modifier keeps it", "\x1bO2D", {Grey(0x4B, 0x4B, S)}, {Grey(0x4B, 0x4B, S)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool normal : {true, false}) {
      KeyDecoder decoder;
      decoder.SetNormalCursorKeys(normal);
      decoder.Feed(c.bytes);
      EXPECT_EQ(Got(decoder.TakeEvents()), Expect(normal ? c.normal : c.otherwise))
          << (normal ? "normal mode" : "application mode");
    }
  }
}

// The Linux console's own forms, where its keyboard mode could not be taken: the same bytes mean
// other keys there than on other terminals.
TEST(KeyDecoder, LinuxConsoleForms) {
  const auto pause = [] {
    std::vector<KeyEvent> events;
    AppendPauseKey(events, 0);
    return events;
  };
  std::vector<std::string> pauseEvents;
  for (const KeyEvent& e : pause()) pauseEvents.push_back(Describe(e));
  const struct {
    const char* name;
    std::string_view bytes;
    std::vector<std::string> onConsole;
    std::vector<std::string> elsewhere;
  } cases[] = {
      {"CSI P: Pause there, st's Del elsewhere", "\x1b[P", pauseEvents, Expect({Grey(0x53, 0x53)})},
      {"1Ch: Ctrl-\\ on both (Print Screen sends it too)", "\x1c", Expect({Char(0x1C, 0x2B, C)}),
       Expect({Char(0x1C, 0x2B, C)})},
      {"F1 as CSI [ A on both", "\x1b[[A", Expect({Special(0x3B, 0x3B)}),
       Expect({Special(0x3B, 0x3B)})},
      {"F5 as CSI [ E on both", "\x1b[[E", Expect({Special(0x3F, 0x3F)}),
       Expect({Special(0x3F, 0x3F)})},
      {"CSI 1 P stays F1", "\x1b[1;2P", Expect({Special(0x3B, 0x54, S)}),
       Expect({Special(0x3B, 0x54, S)})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool console : {true, false}) {
      KeyDecoder decoder;
      decoder.SetLinuxConsole(console);
      decoder.Feed(c.bytes);
      std::vector<std::string> got;
      for (const KeyEvent& e : decoder.TakeEvents()) got.push_back(Describe(e));
      EXPECT_EQ(got, console ? c.onConsole : c.elsewhere) << (console ? "console" : "elsewhere");
    }
  }
}

}  // namespace
}  // namespace renfold::host::terminal
