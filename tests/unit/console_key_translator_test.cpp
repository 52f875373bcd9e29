// The console's keycodes as the PC's key events: make and break codes, the key codes from the PC
// key table and the characters from the console's keymap, the lock keys and the console keys.
#include "console/host/terminal/console_key_translator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/console_keymap_fixture.h"

namespace renfold::host::terminal {
namespace {

using test::Press;
using test::Release;
using test::Tap;
using test::With;

// Keycodes.
constexpr int kLeftShift = 42;
constexpr int kCtrl = 29;
constexpr int kAlt = 56;
constexpr int kAltGr = 100;
constexpr int kCapsLock = 58;
constexpr int kNumLock = 69;
constexpr int kScrollLock = 70;
constexpr int kPause = 119;
constexpr int kPrintScreen = 99;
constexpr int kA = 30;

// One event as text: "E0 4B make ctrl key 00/73"; a break or a key event without a key code
// leaves out the key.
std::string Describe(const KeyEvent& e) {
  char text[64];
  std::snprintf(text, sizeof text, "%s%02X %s%s%s%s",
                !e.extended     ? ""
                : e.pausePrefix ? "E1 "
                                : "E0 ",
                e.scan, e.release ? "break" : "make", e.shift ? " shift" : "",
                e.ctrl ? " ctrl" : "", e.alt ? " alt" : "");
  std::string out = text;
  if (e.givesKey) {
    std::snprintf(text, sizeof text, " key %02X/%02X", e.key.character, e.key.scan);
    out += text;
  }
  return out;
}

struct Typed {
  std::vector<std::string> events;
  std::vector<PcKey> keys;  // what the presses put into the type-ahead
  std::vector<ConsoleSwitch> switches;
  LockState locks;
};

Typed Type(ConsoleKeyTranslator& translator, std::string_view bytes) {
  MediumRawParser parser;
  Typed typed;
  std::vector<KeyEvent> events;
  for (const char byte : bytes) {
    const auto key = parser.Feed(static_cast<std::uint8_t>(byte));
    if (!key) continue;
    const ConsoleKeyEffects effects = translator.Translate(*key, events);
    if (effects.consoleSwitch) typed.switches.push_back(*effects.consoleSwitch);
  }
  for (const KeyEvent& e : events) {
    typed.events.push_back(Describe(e));
    if (e.givesKey && !e.release) typed.keys.push_back(e.key);
  }
  typed.locks = translator.Locks();
  return typed;
}

Typed Type(std::string_view bytes, LockState locks = {}) {
  ConsoleKeyTranslator translator(test::GermanKeymap(), locks);
  return Type(translator, bytes);
}

TEST(ConsoleKeyTranslator, CharactersComeFromTheKeymap) {
  const LockState caps{true, false, false};
  const struct {
    const char* name;
    std::string bytes;
    LockState locks;
    std::vector<PcKey> keys;
  } cases[] = {
      {"a", Tap(kA), {}, {{'a', 0x1E}}},
      {"shift+a", With(kLeftShift, Tap(kA)), {}, {{'A', 0x1E}}},
      {"z where the US layout has y", Tap(21), {}, {{'z', 0x15}}},
      {"y where the US layout has z", Tap(44), {}, {{'y', 0x2C}}},
      {"ctrl+z is the layout's control code", With(kCtrl, Tap(21)), {}, {{0x1A, 0x15}}},
      {"u umlaut in code page 437", Tap(26), {}, {{0x81, 0x1A}}},
      {"shift+2 is the layout's quote", With(kLeftShift, Tap(3)), {}, {{'"', 0x03}}},
      {"altgr+q is @", With(kAltGr, Tap(16)), {}, {{'@', 0x10}}},
      {"a Unicode entry", Tap(12), {}, {{0xE1, 0x0C}}},
      {"a character code page 437 lacks types nothing", With(kAltGr, Tap(18)), {}, {}},
      {"alpha, scan code 0: E0h with one is an extended key",
       With(kAltGr, Tap(kA)),
       {},
       {{0xE0, 0}}},
      {"a no-break space from AltGr+Space", With(kAltGr, Tap(57)), {}, {{0xFF, 0x39}}},
      {"caps lock on a letter", Tap(kA), caps, {{'A', 0x1E}}},
      {"caps lock on u umlaut", Tap(26), caps, {{0x9A, 0x1A}}},
      {"caps lock and shift", With(kLeftShift, Tap(kA)), caps, {{'a', 0x1E}}},
      {"caps lock leaves the digits", Tap(3), caps, {{'2', 0x03}}},
      {"alt gives the PC's alt code", With(kAlt, Tap(16)), {}, {{0, 0x10}}},
      {"ctrl+c", With(kCtrl, Tap(46)), {}, {{3, 0x2E}}},
      // The keys whose codes come from the PC key table.
      {"Backspace, though the keymap sends Delete", Tap(14), {}, {{8, 0x0E}}},
      {"Enter", Tap(28), {}, {{13, 0x1C}}},
      {"F1", Tap(59), {}, {{0, 0x3B}}},
      {"shift+F1", With(kLeftShift, Tap(59)), {}, {{0, 0x54}}},
      {"ctrl+left", With(kCtrl, Tap(105)), {}, {{0, 0x73}}},
      {"ctrl+end", With(kCtrl, Tap(107)), {}, {{0, 0x75}}},
      {"home", Tap(102), {}, {{0, 0x47}}},
      {"a key set to VoidSymbol types nothing", Tap(86), {}, {}},
      {"nor with Shift, where the keymap has no entry", With(kLeftShift, Tap(86)), {}, {}},
      // The keypad: Num Lock and Shift decide between digits and cursor keys.
      {"keypad 7 with Num Lock", Tap(71), {false, true, false}, {{'7', 0x47}}},
      {"keypad 7 without Num Lock", Tap(71), {}, {{0, 0x47}}},
      {"shift+keypad 7 without Num Lock", With(kLeftShift, Tap(71)), {}, {{'7', 0x47}}},
      {"shift+keypad 7 with Num Lock",
       With(kLeftShift, Tap(71)),
       {false, true, false},
       {{0, 0x47}}},
      {"the layout's keypad comma", Tap(83), {false, true, false}, {{',', 0x53}}},
      {"keypad Del without Num Lock", Tap(83), {}, {{0, 0x53}}},
      {"keypad slash", Tap(98), {}, {{'/', 0x35}}},
      {"ctrl+keypad star", With(kCtrl, Tap(55)), {}, {{0, 0x72}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Type(c.bytes, c.locks).keys, c.keys);
  }
}

TEST(ConsoleKeyTranslator, DeadKeysAndComposeCombineThroughTheComposeTable) {
  const int acute = 13;
  const struct {
    const char* name;
    std::string bytes;
    std::vector<PcKey> keys;
  } cases[] = {
      {"acute, a", Tap(acute) + Tap(kA), {{0xA0, 0x1E}}},
      {"grave, a", With(kLeftShift, Tap(acute)) + Tap(kA), {{0x85, 0x1E}}},
      {"acute, space: the accent alone", Tap(acute) + Tap(57), {{'\'', 0x39}}},
      {"acute twice: the accent alone", Tap(acute) + Tap(acute) + Tap(kA), {{0xA0, 0x1E}}},
      {"acute, z: no composition, both", Tap(acute) + Tap(21), {{'\'', 0}, {'z', 0x15}}},
      {"acute, Enter: the accent, then Enter", Tap(acute) + Tap(28), {{'\'', 0}, {13, 0x1C}}},
      {"acute, shift, a: the table has no A",
       Tap(acute) + With(kLeftShift, Tap(kA)),
       {{'\'', 0}, {'A', 0x1E}}},
      {"compose, ^, a", Tap(127) + Tap(41) + Tap(kA), {{0x83, 0x1E}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Type(c.bytes).keys, c.keys);
  }
}

// Keys of other keymaps: the lock keys of a keymap's tables (Shift_Lock, Caps_On), a Greek
// keymap's CtrlL_Lock and CtrlL (tables 64 and up), and every kind of dead key.
constexpr int kLeftWindows = 125;
constexpr int kRightWindows = 126;
constexpr int kMenu = 127;
constexpr int kGreekTable = 1 << keysym::kCtrlLeftBit;

Keymap OtherKeymap() {
  using test::keymap_fixture::Sym;
  using test::keymap_fixture::Unicode;
  Keymap keymap = test::GermanKeymap();
  for (const int table : {0, 1}) {
    keymap.Set(table, kLeftWindows, Sym(keysym::kLock, keysym::kShiftBit));  // Shift_Lock
  }
  keymap.Set(0, kRightWindows, Sym(keysym::kSpecial, keysym::kCapsOn));
  for (const int table : {0, kGreekTable}) {
    keymap.Set(table, kMenu, Sym(keysym::kLock, keysym::kCtrlLeftBit));  // CtrlL_Lock
    keymap.Set(table, 41, Sym(keysym::kDead, 2));                        // dead circumflex
  }
  keymap.Set(0, 86, Sym(keysym::kShift, keysym::kCtrlLeftBit));  // CtrlL, held
  keymap.Set(kGreekTable, 86, Sym(keysym::kShift, keysym::kCtrlLeftBit));
  keymap.Set(kGreekTable, kA, Unicode(0x03B1));                         // alpha
  keymap.Set(kGreekTable, 16, Unicode(0x03C0));                         // pi
  keymap.Set(kGreekTable | 1, kA, Unicode(0x0391));                     // Alpha, which 437 lacks
  keymap.Set(test::keymap_fixture::kAltGr, 27, Sym(keysym::kDead, 3));  // dead tilde
  keymap.Set(0, 43, Sym(keysym::kDead, 12));                            // dead ogonek
  return keymap;
}

TEST(ConsoleKeyTranslator, KeysOfOtherKeymaps) {
  const struct {
    const char* name;
    std::string bytes;
    std::vector<PcKey> keys;
  } cases[] = {
      {"Shift_Lock locks the Shift table", Tap(kLeftWindows) + Tap(kA), {{'A', 0x1E}}},
      {"Shift_Lock again unlocks it",
       Tap(kLeftWindows) + Tap(kLeftWindows) + Tap(kA),
       {{'a', 0x1E}}},
      {"CtrlL_Lock locks the Greek table 64",
       Tap(kMenu) + Tap(kA) + Tap(16),
       {{0xE0, 0}, {0xE3, 0x10}}},
      {"and unlocks it", Tap(kMenu) + Tap(kMenu) + Tap(kA), {{'a', 0x1E}}},
      {"CtrlL held is the Greek table, not Ctrl", With(86, Tap(16)), {{0xE3, 0x10}}},
      {"a table the keymap lacks types nothing", Tap(kMenu) + With(kCtrl, Tap(16)), {}},
      {"Alpha, which 437 lacks, types nothing", Tap(kMenu) + With(kLeftShift, Tap(kA)), {}},
      {"dead circumflex, e", Tap(41) + Tap(18), {{0x88, 0x12}}},
      {"dead circumflex, space: the accent", Tap(41) + Tap(57), {{'^', 0x39}}},
      {"dead tilde, a: a tilde, which 437 lacks", With(kAltGr, Tap(27)) + Tap(kA), {}},
      {"dead tilde, space: the tilde", With(kAltGr, Tap(27)) + Tap(57), {{'~', 0x39}}},
      {"dead ogonek, space: the console's stand-in", Tap(43) + Tap(57), {{'k', 0x39}}},
      // A pending accent meets the keys that type control characters: it comes first.
      {"acute, Esc", Tap(13) + Tap(1), {{'\'', 0}, {27, 0x01}}},
      {"acute, Backspace", Tap(13) + Tap(14), {{'\'', 0}, {8, 0x0E}}},
      {"acute, Ctrl+A", Tap(13) + With(kCtrl, Tap(kA)), {{'\'', 0}, {1, 0x1E}}},
      {"acute, an arrow: still pending", Tap(13) + Tap(105) + Tap(kA), {{0, 0x4B}, {0xA0, 0x1E}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleKeyTranslator translator(OtherKeymap(), {});
    EXPECT_EQ(Type(translator, c.bytes).keys, c.keys);
  }
}

TEST(ConsoleKeyTranslator, CapsOnOnlyLocks) {
  ConsoleKeyTranslator translator(OtherKeymap(), {});
  EXPECT_EQ(Type(translator, Tap(kRightWindows)).locks, (LockState{true, false, false}));
  EXPECT_EQ(Type(translator, Tap(kRightWindows)).locks, (LockState{true, false, false}));
  EXPECT_EQ(Type(translator, Tap(kA)).keys, (std::vector<PcKey>{{'A', 0x1E}}));
}

TEST(ConsoleKeyTranslator, CtrlLIsNoPcModifier) {
  ConsoleKeyTranslator translator(OtherKeymap(), {});
  EXPECT_EQ(Type(translator, With(86, Tap(16))).events,
            (std::vector<std::string>{"56 make", "10 make key E3/10", "10 break", "56 break"}));
}

TEST(ConsoleKeyTranslator, ModifiersTheConsoleCountsReleasedAreLetGo) {
  ConsoleKeyTranslator translator(test::GermanKeymap(), {});
  Type(translator, Press(kLeftShift));
  EXPECT_TRUE(translator.ModifierHeld());
  EXPECT_TRUE(translator.HoldsModifierKey(kLeftShift));
  translator.KeepOnlyModifiersHeld(1 << keysym::kShiftBit);  // still held there
  EXPECT_EQ(Type(translator, Tap(kA)).keys, (std::vector<PcKey>{{'A', 0x1E}}));
  translator.KeepOnlyModifiersHeld(0);  // let go on another console
  EXPECT_FALSE(translator.ModifierHeld());
  EXPECT_FALSE(translator.HoldsModifierKey(kLeftShift));
  EXPECT_EQ(Type(translator, Tap(kA)).keys, (std::vector<PcKey>{{'a', 0x1E}}));
}

TEST(ConsoleKeyTranslator, MakeAndBreakCodesAsThePcSendsThem) {
  using V = std::vector<std::string>;
  const struct {
    const char* name;
    std::string bytes;
    V events;
  } cases[] = {
      {"a", Tap(kA), {"1E make key 61/1E", "1E break"}},
      {"shift+a",
       With(kLeftShift, Tap(kA)),
       {"2A make shift", "1E make shift key 41/1E", "1E break shift", "2A break"}},
      {"right ctrl and right alt",
       Tap(97) + Tap(kAltGr),
       {"E0 1D make ctrl", "E0 1D break", "E0 38 make alt", "E0 38 break"}},
      {"altgr counts as alt to the PC",
       With(kAltGr, Tap(16)),
       {"E0 38 make alt", "10 make alt key 40/10", "10 break alt", "E0 38 break"}},
      {"a repeated key",
       Press(kA) + Press(kA) + Release(kA),
       {"1E make key 61/1E", "1E make key 61/1E", "1E break"}},
      {"pause: make codes only",
       Tap(kPause),
       {"E1 1D make ctrl", "E1 45 make ctrl", "E1 1D break", "E1 45 break"}},
      {"ctrl+pause is the break key",
       With(kCtrl, Tap(kPause)),
       {"1D make ctrl", "E0 46 make ctrl", "E0 46 break ctrl", "1D break"}},
      {"print screen with its fake shift",
       Tap(kPrintScreen),
       {"E0 2A make", "E0 37 make", "E0 37 break", "E0 2A break"}},
      {"ctrl+print screen",
       With(kCtrl, Tap(kPrintScreen)),
       {"1D make ctrl", "E0 37 make ctrl key 00/72", "E0 37 break ctrl", "1D break"}},
      {"alt+print screen is SysRq",
       With(kAlt, Tap(kPrintScreen)),
       {"38 make alt", "54 make alt", "54 break alt", "38 break"}},
      {"ctrl+num lock",
       With(kCtrl, Tap(kNumLock)),
       {"1D make ctrl", "45 make ctrl", "45 break ctrl", "1D break"}},
      {"a key beyond the PC's", std::string("\x00\x81\xb7\x80\x81\xb7", 6), {}},
      {"a release whose press came before",
       Release(kLeftShift) + Tap(kA),
       {"2A break", "1E make key 61/1E", "1E break"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Type(c.bytes).events, c.events);
  }
}

TEST(ConsoleKeyTranslator, LockKeysToggleOnTheirFirstPressWithoutCtrl) {
  const struct {
    const char* name;
    std::string bytes;
    LockState start;
    LockState locks;
  } cases[] = {
      {"caps lock", Tap(kCapsLock), {}, {true, false, false}},
      {"caps lock twice", Tap(kCapsLock) + Tap(kCapsLock), {}, {}},
      {"caps lock held: repeats do not toggle",
       Press(kCapsLock) + Press(kCapsLock),
       {},
       {true, false, false}},
      {"num lock off", Tap(kNumLock), {false, true, false}, {}},
      {"scroll lock", Tap(kScrollLock), {}, {false, false, true}},
      {"shift+scroll lock", With(kLeftShift, Tap(kScrollLock)), {}, {false, false, true}},
      {"ctrl+num lock is the pause", With(kCtrl, Tap(kNumLock)), {}, {}},
      {"ctrl+scroll lock is the break key", With(kCtrl, Tap(kScrollLock)), {}, {}},
      {"pause is no num lock", Tap(kPause), {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Type(c.bytes, c.start).locks, c.locks);
  }
}

TEST(ConsoleKeyTranslator, LockChangesAreReported) {
  ConsoleKeyTranslator translator(test::GermanKeymap(), {});
  std::vector<KeyEvent> events;
  EXPECT_TRUE(translator.Translate({kNumLock, false}, events).locksChanged);
  EXPECT_FALSE(translator.Translate({kNumLock, false}, events).locksChanged);  // repeat
  EXPECT_FALSE(translator.Translate({kNumLock, true}, events).locksChanged);
  EXPECT_FALSE(translator.Translate({kA, false}, events).locksChanged);
  EXPECT_EQ(LightBits(translator.Locks()), 2);
}

TEST(ConsoleKeyTranslator, LightBitsAreTheConsoles) {
  EXPECT_EQ(LightBits({true, false, false}), 4);
  EXPECT_EQ(LightBits({false, true, false}), 2);
  EXPECT_EQ(LightBits({false, false, true}), 1);
  for (std::uint8_t bits = 0; bits < 8; ++bits) EXPECT_EQ(LightBits(LocksOfBits(bits)), bits);
}

TEST(ConsoleKeyTranslator, ConsoleKeysAskForASwitchAndTypeNothing) {
  using Kind = ConsoleSwitch::Kind;
  const struct {
    const char* name;
    std::string bytes;
    std::vector<ConsoleSwitch> switches;
  } cases[] = {
      {"alt+F1", With(kAlt, Tap(59)), {{Kind::To, 1}}},
      {"ctrl+alt+F2", With(kCtrl, With(kAlt, Tap(60))), {{Kind::To, 2}}},
      {"alt+left", With(kAlt, Tap(105)), {{Kind::Previous, 0}}},
      {"alt+right", With(kAlt, Tap(106)), {{Kind::Next, 0}}},
      {"F1 alone", Tap(59), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Typed typed = Type(c.bytes);
    EXPECT_EQ(typed.switches, c.switches);
    EXPECT_EQ(typed.keys.empty(), !c.switches.empty());
  }
}

TEST(ConsoleKeyTranslator, HeldKeysForgottenAfterASwitch) {
  ConsoleKeyTranslator translator(test::GermanKeymap(), {});
  // Alt+F1 switched away; the releases went to the other console.
  Type(translator, Press(kAlt) + Press(59));
  translator.ForgetHeldKeys();
  EXPECT_EQ(Type(translator, Tap(kA)).keys, (std::vector<PcKey>{{'a', 0x1E}}));
  // A release that comes back later changes nothing.
  EXPECT_EQ(Type(translator, Release(kAlt) + Tap(kA)).keys, (std::vector<PcKey>{{'a', 0x1E}}));
}

TEST(ConsoleKeyTranslator, WithoutAKeymapTheKeysAreThePcs) {
  ConsoleKeyTranslator translator(Keymap{}, {});
  const Typed typed =
      Type(translator, With(kLeftShift, Tap(21)) + Tap(kNumLock) + Tap(71) + With(kCtrl, Tap(46)));
  EXPECT_EQ(typed.keys, (std::vector<PcKey>{{'Y', 0x15}, {'7', 0x47}, {3, 0x2E}}));
  EXPECT_EQ(typed.locks, (LockState{false, true, false}));
}

TEST(Keymap, EntriesAndUnicodeCharacters) {
  Keymap keymap;
  EXPECT_FALSE(keymap.Entry(0, 30).has_value());
  keymap.Set(0, 30, 0x0B61);
  keymap.Set(0, 12, test::keymap_fixture::Unicode(0x20AC));
  keymap.Set(0, 200, 0x0B61);  // beyond the keycodes kept: ignored
  ASSERT_TRUE(keymap.HasTable(0));
  EXPECT_FALSE(keymap.HasTable(1));
  const Keysym letter = *keymap.Entry(0, 30);
  EXPECT_EQ(letter.type, keysym::kLetter);
  EXPECT_EQ(letter.value, 'a');
  const Keysym euro = *keymap.Entry(0, 12);
  EXPECT_EQ(euro.type, keysym::kUnicode);
  EXPECT_EQ(euro.codePoint, 0x20AC);
  EXPECT_EQ(keymap.Entry(0, 31)->type, keysym::kSpecial);  // a hole
  EXPECT_FALSE(keymap.Entry(0, 200).has_value());
  EXPECT_EQ(DecodeKeysym(0xF0DF).codePoint, 0xDF);
}

}  // namespace
}  // namespace renfold::host::terminal
