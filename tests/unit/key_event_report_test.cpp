// Key events reported in full by the terminal (CSI code ; mods:event ; text u and the letter and
// '~' forms with an event type) as the PC keyboard's make and break codes and key codes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "console/host/terminal/key_decoder.h"
#include "console/host/terminal/pc_key_table.h"

namespace renfold::host::terminal {
namespace {

constexpr std::uint8_t S = modifier::kShift;
constexpr std::uint8_t A = modifier::kAlt;
constexpr std::uint8_t C = modifier::kCtrl;

enum Prefix : std::uint8_t { None = 0, E0 = 0xE0, E1 = 0xE1 };

// One make or break code as the keyboard would send it, with the shift state and, for a make
// code, the key code it puts into the type-ahead.
struct Code {
  std::uint8_t scan;
  Prefix prefix = None;
  bool release = false;
  std::uint8_t modifiers = 0;
  bool givesKey = false;
  PcKey key{};
  bool beeps = false;  // a character the code page lacks
};

Code Make(std::uint8_t scanCode, Prefix prefix, std::uint8_t modifiers, PcKey key) {
  return {scanCode, prefix, false, modifiers, true, key};
}
Code MakeOnly(std::uint8_t scanCode, Prefix prefix = None, std::uint8_t modifiers = 0) {
  return {scanCode, prefix, false, modifiers, false, {}};
}
Code Break(std::uint8_t scanCode, Prefix prefix = None, std::uint8_t modifiers = 0) {
  return {scanCode, prefix, true, modifiers, false, {}};
}
// A press whose character code page 437 lacks: no key code, a beep.
Code Beeping(std::uint8_t scanCode) {
  return {scanCode, None, false, 0, false, {}, true};
}

std::string Describe(const Code& c) {
  char text[96];
  std::snprintf(text, sizeof text, "%s%02X %s%s%s%s key %s %02X/%02X%s",
                c.prefix == E1   ? "E1 "
                : c.prefix == E0 ? "E0 "
                                 : "",
                c.scan, c.release ? "break" : "make", (c.modifiers & S) != 0 ? " shift" : "",
                (c.modifiers & C) != 0 ? " ctrl" : "", (c.modifiers & A) != 0 ? " alt" : "",
                c.givesKey ? "yes" : "no", c.key.character, c.key.scan, c.beeps ? " beep" : "");
  return text;
}

std::string Describe(const KeyEvent& e) {
  Code c;
  c.scan = e.scan;
  c.prefix = !e.extended ? None : e.pausePrefix ? E1 : E0;
  c.release = e.release;
  c.modifiers = static_cast<std::uint8_t>((e.shift ? S : 0) | (e.alt ? A : 0) | (e.ctrl ? C : 0));
  c.givesKey = e.givesKey;
  c.key = e.key;
  c.beeps = e.unplaceable;
  return Describe(c);
}

std::vector<std::string> Described(const std::vector<Code>& codes) {
  std::vector<std::string> out;
  for (const Code& c : codes) out.push_back(Describe(c));
  return out;
}
std::vector<std::string> Described(const std::vector<KeyEvent>& events) {
  std::vector<std::string> out;
  for (const KeyEvent& e : events) out.push_back(Describe(e));
  return out;
}

std::vector<KeyEvent> Decode(std::string_view bytes, bool byteByByte, bool fullReports) {
  KeyDecoder decoder;
  decoder.SetFullKeyReports(fullReports);
  std::vector<KeyEvent> events;
  if (byteByByte) {
    for (char c : bytes) {
      decoder.Feed(static_cast<std::uint8_t>(c));
      for (const KeyEvent& e : decoder.TakeEvents()) events.push_back(e);
    }
  } else {
    decoder.Feed(bytes);
    events = decoder.TakeEvents();
  }
  EXPECT_FALSE(decoder.EscapePending());
  return events;
}

struct Case {
  const char* name;
  std::string_view bytes;
  std::vector<Code> codes;
};

void CheckTable(const std::vector<Case>& cases, bool fullReports) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto expected = Described(c.codes);
    EXPECT_EQ(Described(Decode(c.bytes, false, fullReports)), expected);
    EXPECT_EQ(Described(Decode(c.bytes, true, fullReports)), expected);
  }
}

TEST(KeyEventReport, ProtocolSequencesToPcCodes) {
  const std::vector<Case> cases = {
      // Typing keys: press with the associated text, repeat, release.
      {"a press with text", "\x1b[97;1;97u", {Make(0x1E, None, 0, {'a', 0x1E})}},
      {"a press, empty modifiers", "\x1b[97;;97u", {Make(0x1E, None, 0, {'a', 0x1E})}},
      {"a press without text", "\x1b[97u", {Make(0x1E, None, 0, {'a', 0x1E})}},
      {"a repeat is another make", "\x1b[97;1:2;97u", {Make(0x1E, None, 0, {'a', 0x1E})}},
      {"a release", "\x1b[97;1:3u", {Break(0x1E)}},
      {"shift+a types the text", "\x1b[97;2;65u", {Make(0x1E, None, S, {'A', 0x1E})}},
      {"caps lock bit left out", "\x1b[97;65;65u", {Make(0x1E, None, 0, {'A', 0x1E})}},
      {"num lock bit left out", "\x1b[97;129;97u", {Make(0x1E, None, 0, {'a', 0x1E})}},
      {"both lock bits with shift", "\x1b[50;194;34u", {Make(0x03, None, S, {'"', 0x03})}},
      {"another layout's shift+2", "\x1b[50;2;34u", {Make(0x03, None, S, {'"', 0x03})}},
      {"altgr text on a known key", "\x1b[113;1;64u", {Make(0x10, None, 0, {'@', 0x10})}},
      {"key of another layout", "\x1b[228;1;228u", {Make(0x00, None, 0, {0x84, 0x00})}},
      {"its release", "\x1b[228;1:3u", {Break(0x00)}},
      {"text without a key", "\x1b[0;1;233u", {Make(0x00, None, 0, {0x82, 0x00})}},
      {"alpha on a Greek layout's a: scan code 0",
       "\x1b[97;1;945u",
       {Make(0x1E, None, 0, {0xE0, 0x00})}},
      {"text without a code page byte", "\x1b[101;1;8364u", {Beeping(0x12)}},
      {"composed text",
       "\x1b[101;1;101:769u",
       {Make(0x12, None, 0, {'e', 0x12}), Beeping(0)}},  // the combining accent has no byte
      {"two characters",
       "\x1b[0;1;97:98u",
       {Make(0x00, None, 0, {'a', 0x00}), Make(0x00, None, 0, {'b', 0x00})}},
      {"alternate keys ignored", "\x1b[97:65:97;2;65u", {Make(0x1E, None, S, {'A', 0x1E})}},
      {"space", "\x1b[32;1;32u", {Make(0x39, None, 0, {' ', 0x39})}},
      // Ctrl and Alt: the PC's codes, no text.
      {"ctrl-c", "\x1b[99;5u", {Make(0x2E, None, C, {3, 0x2E})}},
      {"ctrl-c release", "\x1b[99;5:3u", {Break(0x2E, None, C)}},
      {"ctrl-c with num lock", "\x1b[99;133u", {Make(0x2E, None, C, {3, 0x2E})}},
      {"alt-x", "\x1b[120;3u", {Make(0x2D, None, A, {0, 0x2D})}},
      {"super leaves the key", "\x1b[97;9;97u", {Make(0x1E, None, 0, {'a', 0x1E})}},
      {"esc prefix is alt", "\x1b\x1b[120u", {Make(0x2D, None, A, {0, 0x2D})}},
      // The keys that type control characters.
      {"enter", "\x1b[13u", {Make(0x1C, None, 0, {13, 0x1C})}},
      {"enter release", "\x1b[13;1:3u", {Break(0x1C)}},
      {"enter with control text", "\x1b[13;1;13u", {Make(0x1C, None, 0, {13, 0x1C})}},
      {"tab", "\x1b[9u", {Make(0x0F, None, 0, {9, 0x0F})}},
      {"shift-tab", "\x1b[9;2u", {Make(0x0F, None, S, {0, 0x0F})}},
      {"backspace", "\x1b[127u", {Make(0x0E, None, 0, {8, 0x0E})}},
      {"esc", "\x1b[27u", {Make(0x01, None, 0, {27, 0x01})}},
      {"ctrl-enter", "\x1b[13;5u", {Make(0x1C, None, C, {10, 0x1C})}},
      // Lock keys and the modifier keys themselves, pressed and released.
      {"num lock", "\x1b[57360u", {MakeOnly(0x45)}},
      {"ctrl+num lock", "\x1b[57360;5u", {MakeOnly(0x45, None, C)}},
      {"num lock release", "\x1b[57360;1:3u", {Break(0x45)}},
      {"caps lock", "\x1b[57358;65u", {MakeOnly(0x3A)}},
      {"scroll lock", "\x1b[57359u", {MakeOnly(0x46)}},
      {"ctrl+scroll lock", "\x1b[57359;5u", {MakeOnly(0x46, None, C)}},
      {"left shift", "\x1b[57441;2u", {MakeOnly(0x2A, None, S)}},
      {"left shift release", "\x1b[57441;1:3u", {Break(0x2A)}},
      {"right shift", "\x1b[57447;2u", {MakeOnly(0x36, None, S)}},
      {"left ctrl", "\x1b[57442;5u", {MakeOnly(0x1D, None, C)}},
      {"right ctrl", "\x1b[57448;5u", {MakeOnly(0x1D, E0, C)}},
      {"right ctrl release", "\x1b[57448;1:3u", {Break(0x1D, E0)}},
      {"left alt", "\x1b[57443;3u", {MakeOnly(0x38, None, A)}},
      {"right alt", "\x1b[57449;3u", {MakeOnly(0x38, E0, A)}},
      {"altgr is right alt", "\x1b[57453u", {MakeOnly(0x38, E0)}},
      {"windows key", "\x1b[57444;9u", {MakeOnly(0x5B, E0)}},
      {"menu key", "\x1b[57363u", {MakeOnly(0x5D, E0)}},
      // Pause: make and break at once on the press, nothing on the repeat or release.
      {"pause",
       "\x1b[57362u",
       {MakeOnly(0x1D, E1, C), MakeOnly(0x45, E1, C), Break(0x1D, E1), Break(0x45, E1)}},
      {"pause repeat", "\x1b[57362;1:2u", {}},
      {"pause release alone is break",
       "\x1b[57362;1:3u",
       {MakeOnly(0x46, E0, C), Break(0x46, E0, C)}},
      {"ctrl+pause is break", "\x1b[57362;5u", {MakeOnly(0x46, E0, C), Break(0x46, E0, C)}},
      {"ctrl+alt+pause", "\x1b[57362;7u", {MakeOnly(0x46, E0, C | A), Break(0x46, E0, C | A)}},
      {"ctrl+pause press and release",
       "\x1b[57362;5u\x1b[57362;5:3u",
       {MakeOnly(0x46, E0, C), Break(0x46, E0, C)}},
      // Print Screen and the keypad asterisk.
      {"prtsc", "\x1b[57361u", {MakeOnly(0x37, E0)}},
      {"prtsc release", "\x1b[57361;1:3u", {Break(0x37, E0)}},
      {"ctrl+prtsc", "\x1b[57361;5u", {Make(0x37, E0, C, {0, 0x72})}},
      {"pad star", "\x1b[57411;129;42u", {Make(0x37, None, 0, {'*', 0x37})}},
      {"ctrl+pad star", "\x1b[57411;133u", {Make(0x37, None, C, {0, 0x72})}},
      // The keypad: with Num Lock its characters, without it the cursor keys' codes.
      {"pad 7", "\x1b[57406;129;55u", {Make(0x47, None, 0, {'7', 0x47})}},
      {"pad 0", "\x1b[57399;129;48u", {Make(0x52, None, 0, {'0', 0x52})}},
      {"pad dot", "\x1b[57409;129;46u", {Make(0x53, None, 0, {'.', 0x53})}},
      {"pad slash", "\x1b[57410;1;47u", {Make(0x35, E0, 0, {'/', 0x35})}},
      {"pad enter", "\x1b[57414u", {Make(0x1C, E0, 0, {13, 0x1C})}},
      {"pad minus", "\x1b[57412;1;45u", {Make(0x4A, None, 0, {'-', 0x4A})}},
      {"pad plus", "\x1b[57413;1;43u", {Make(0x4E, None, 0, {'+', 0x4E})}},
      {"pad home", "\x1b[57423u", {Make(0x47, None, 0, {0, 0x47})}},
      {"ctrl+pad end", "\x1b[57424;5u", {Make(0x4F, None, C, {0, 0x75})}},
      {"pad left", "\x1b[57417u", {Make(0x4B, None, 0, {0, 0x4B})}},
      {"pad delete", "\x1b[57426u", {Make(0x53, None, 0, {0, 0x53})}},
      {"pad insert release", "\x1b[57425;1:3u", {Break(0x52)}},
      {"pad begin", "\x1b[57427u", {MakeOnly(0x4C)}},
      // Functional keys in the letter and '~' forms, with event types.
      {"up", "\x1b[A", {Make(0x48, E0, 0, {0, 0x48})}},
      {"up release", "\x1b[1;1:3A", {Break(0x48, E0)}},
      {"ctrl-left", "\x1b[1;5D", {Make(0x4B, E0, C, {0, 0x73})}},
      {"ctrl-left with num lock", "\x1b[1;133D", {Make(0x4B, E0, C, {0, 0x73})}},
      {"ctrl-left release", "\x1b[1;5:3D", {Break(0x4B, E0, C)}},
      {"home repeat", "\x1b[1;1:2H", {Make(0x47, E0, 0, {0, 0x47})}},
      {"ins", "\x1b[2~", {Make(0x52, E0, 0, {0, 0x52})}},
      {"del release", "\x1b[3;1:3~", {Break(0x53, E0)}},
      {"ctrl-end", "\x1b[1;5F", {Make(0x4F, E0, C, {0, 0x75})}},
      {"f1 is csi p", "\x1b[P", {Make(0x3B, None, 0, {0, 0x3B})}},
      {"f1 release", "\x1b[1;1:3P", {Break(0x3B)}},
      {"f5", "\x1b[15~", {Make(0x3F, None, 0, {0, 0x3F})}},
      {"super is not alt", "\x1b[15;9~", {Make(0x3F, None, 0, {0, 0x3F})}},
      {"f12 release", "\x1b[24;1:3~", {Break(0x58)}},
      // What no PC key sends.
      {"media key", "\x1b[57428u", {}},
      {"f13", "\x1b[57376u", {}},
      {"hyper", "\x1b[57445u", {}},
      {"bare csi u", "\x1b[u", {}},
      {"sub-parameter where none belongs", "\x1b[1:2;5A", {}},
      {"too many sub-parameters", "\x1b[0;1;97:97:97:97:97:97:97:97u", {}},
      {"keyboard flags answer", "\x1b[?27u", {}},
      {"attributes answer", "\x1b[?62;22c", {}},
  };
  CheckTable(cases, true);
}

TEST(KeyEventReport, PauseReleaseWithoutItsPressIsTheBreakKey) {
  // X turns Ctrl+Pause into Break, which foot does not report: only the release of Pause comes,
  // after the modifiers' reports.
  const std::vector<Case> cases = {
      {"ctrl+pause, ctrl let go first",
       "\x1b[57442;1:1u\x1b[57442;5:3u\x1b[57362;1:3u",
       {MakeOnly(0x1D, None, 0), Break(0x1D, None, C), MakeOnly(0x46, E0, C), Break(0x46, E0, C)}},
      {"ctrl+pause, pause let go first",
       "\x1b[57442;1:1u\x1b[57362;5:3u\x1b[57442;5:3u",
       {MakeOnly(0x1D, None, 0), MakeOnly(0x46, E0, C), Break(0x46, E0, C), Break(0x1D, None, C)}},
      {"ctrl+alt+pause",
       "\x1b[57442;1:1u\x1b[57443;5:1u\x1b[57442;7:3u\x1b[57443;3:3u\x1b[57362;1:3u",
       {MakeOnly(0x1D, None, 0), MakeOnly(0x38, None, C), Break(0x1D, None, C | A),
        Break(0x38, None, A), MakeOnly(0x46, E0, C | A), Break(0x46, E0, C | A)}},
      {"pause reported in full is no break",
       "\x1b[57362;1:1u\x1b[57362;1:3u",
       {MakeOnly(0x1D, E1, C), MakeOnly(0x45, E1, C), Break(0x1D, E1), Break(0x45, E1)}},
      {"a key between: ctrl no longer counts",
       "\x1b[57442;5u\x1b[57442;1:3u\x1b[97;1:3u\x1b[57362;1:3u",
       {MakeOnly(0x1D, None, C), Break(0x1D), Break(0x1E), MakeOnly(0x46, E0, C),
        Break(0x46, E0, C)}},
  };
  CheckTable(cases, true);
}

TEST(KeyEventReport, KittyLegacyCsiUKeys) {
  // Without the protocol kitty still sends Pause, Print Screen and other keys that have no
  // legacy sequence as CSI u, presses only.
  const std::vector<Case> cases = {
      {"pause",
       "\x1b[57362u",
       {MakeOnly(0x1D, E1, C), MakeOnly(0x45, E1, C), Break(0x1D, E1), Break(0x45, E1)}},
      {"ctrl+pause", "\x1b[57362;5u", {MakeOnly(0x46, E0, C), Break(0x46, E0, C)}},
      {"shift+pause",
       "\x1b[57362;2u",
       {MakeOnly(0x1D, E1, C | S), MakeOnly(0x45, E1, C | S), Break(0x1D, E1, S),
        Break(0x45, E1, S)}},
      {"prtsc", "\x1b[57361u", {MakeOnly(0x37, E0)}},
      {"ctrl+prtsc", "\x1b[57361;5u", {Make(0x37, E0, C, {0, 0x72})}},
      {"ctrl+shift+a", "\x1b[97;6u", {Make(0x1E, None, C | S, {1, 0x1E})}},
      {"ctrl+num lock", "\x1b[57360;5u", {MakeOnly(0x45, None, C)}},
      {"csi p stays del", "\x1b[P", {Make(0x53, E0, 0, {0, 0x53})}},
  };
  CheckTable(cases, false);
}

TEST(KeyEventReport, KeypadInNormalModeEditingKeys) {
  // st with the keypad in normal mode sends the editing keys as screen commands.
  const std::vector<Case> cases = {
      {"ins", "\x1b[4h", {Make(0x52, E0, 0, {0, 0x52})}},
      {"shift-ins", "\x1b[4l", {Make(0x52, E0, S, {0, 0x52})}},
      {"ctrl-ins", "\x1b[L", {Make(0x52, E0, C, {0, 0x92})}},
      {"del", "\x1b[P", {Make(0x53, E0, 0, {0, 0x53})}},
      {"shift-del", "\x1b[2K", {Make(0x53, E0, S, {0, 0x53})}},
      {"ctrl-del", "\x1b[M", {Make(0x53, E0, C, {0, 0x93})}},
      {"ctrl-end", "\x1b[J", {Make(0x4F, E0, C, {0, 0x75})}},
      {"shift-end", "\x1b[K", {Make(0x4F, E0, S, {0, 0x4F})}},
      {"shift-home", "\x1b[2J", {Make(0x47, E0, S, {0, 0x47})}},
      {"end", "\x1b[4~", {Make(0x4F, E0, 0, {0, 0x4F})}},
      {"home", "\x1b[H", {Make(0x47, E0, 0, {0, 0x47})}},
      {"ctrl-pgup", "\x1b[5;5~", {Make(0x49, E0, C, {0, 0x84})}},
      {"pad enter with a modifier", "\x1b[1;5M", {Make(0x1C, E0, C, {10, 0x1C})}},
      {"other numbers are no key", "\x1b[3J", {}},
  };
  CheckTable(cases, false);
}

TEST(KeyEventReport, AltWithAControlKeyByEscPrefix) {
  const std::vector<Case> cases = {
      {"alt-enter", "\x1b\r", {Make(0x1C, None, A, {0, 0x1C})}},
      {"alt-tab", "\x1b\t", {Make(0x0F, None, A, {0, 0xA5})}},
      {"alt-backspace 127", "\x1b\x7f", {Make(0x0E, None, A, {0, 0x0E})}},
      {"alt-backspace 8", "\x1b\x08", {Make(0x0E, None, A, {0, 0x0E})}},
      {"esc then ctrl-c stays two keys",
       "\x1b\x03",
       {Make(0x01, None, 0, {27, 0x01}), Make(0x2E, None, C, {3, 0x2E})}},
  };
  CheckTable(cases, false);
}

TEST(KeyEventReport, TerminalAnswersAreTakenOnceAndAreNoKeys) {
  KeyDecoder decoder;
  decoder.ExpectCursorReport();
  decoder.Feed("a\x1b[5;1R\x1b[?27ub\x1b[?62;22c");
  EXPECT_EQ(decoder.TakeCursorReport(), (CellPos{5, 1}));
  EXPECT_EQ(decoder.TakeKeyboardFlags(), 27);
  EXPECT_FALSE(decoder.TakeKeyboardFlags());
  EXPECT_TRUE(decoder.TakeAttributesAnswer());
  EXPECT_FALSE(decoder.TakeAttributesAnswer());
  const auto events = decoder.TakeEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].key, (PcKey{'a', 0x1E}));
  EXPECT_EQ(events[1].key, (PcKey{'b', 0x30}));
  // Flags 0: the protocol is there, nothing switched on yet.
  decoder.Feed("\x1b[?0u");
  EXPECT_EQ(decoder.TakeKeyboardFlags(), 0);
}

}  // namespace
}  // namespace renfold::host::terminal
