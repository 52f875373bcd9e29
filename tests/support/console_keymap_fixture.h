#pragma once

// A small Linux console keymap for the tests: the modifier and lock keys, the cursor block and
// the keypad of the default keymap, a few letters of the German layout (Z and Y swapped, Ü, the
// acute and grave dead keys, AltGr+Q for @, ß as a Unicode entry, the keypad's comma), the
// compose key, a key set to VoidSymbol, and the console keys (Alt+F1, Ctrl+Alt+F2, Alt+Left and
// Alt+Right); and the medium-raw bytes of keys. Keys it does not name are holes, as VoidSymbol.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "console/host/terminal/keymap.h"

namespace renfold::test {

namespace keymap_fixture {
inline constexpr int kPlain = 0;
inline constexpr int kShift = 1;
inline constexpr int kAltGr = 2;
inline constexpr int kCtrl = 4;
inline constexpr int kAlt = 8;
inline constexpr int kCtrlAlt = 12;

constexpr std::uint16_t Sym(std::uint8_t type, std::uint8_t value) {
  return static_cast<std::uint16_t>(type << 8 | value);
}
// A Unicode entry as the console hands it out.
constexpr std::uint16_t Unicode(char32_t codePoint) {
  return static_cast<std::uint16_t>(codePoint ^ 0xF000);
}

// The cursor block as the default keymap has it: Find, Up, Prior, Left, Right, Select, Down,
// Next, Insert, Remove.
inline constexpr std::pair<int, std::uint16_t> kCursorBlock[] = {
    {102, Sym(1, 20)}, {103, Sym(6, 3)}, {104, Sym(1, 24)}, {105, Sym(6, 1)},  {106, Sym(6, 2)},
    {107, Sym(1, 23)}, {108, Sym(6, 0)}, {109, Sym(1, 25)}, {110, Sym(1, 21)}, {111, Sym(1, 22)},
};
// The keypad by keycode and keypad value (0-9 the digits, 10 +, 11 -, 12 *, 13 /, 14 Enter, 15
// the comma).
inline constexpr std::pair<int, std::uint8_t> kKeypad[] = {
    {71, 7}, {72, 8}, {73, 9}, {74, 11}, {75, 4},  {76, 5},  {77, 6},  {78, 10},
    {79, 1}, {80, 2}, {81, 3}, {82, 0},  {83, 15}, {55, 12}, {98, 13}, {96, 14},
};
}  // namespace keymap_fixture

inline host::terminal::Keymap GermanKeymap() {
  using namespace keymap_fixture;
  namespace ks = host::terminal::keysym;
  host::terminal::Keymap keymap;
  for (const int table : {kPlain, kShift, kAltGr, kCtrl, kAlt, kCtrlAlt}) {
    keymap.AddTable(table);
    keymap.Set(table, 42, Sym(ks::kShift, ks::kShiftBit));
    keymap.Set(table, 54, Sym(ks::kShift, ks::kShiftBit));
    keymap.Set(table, 29, Sym(ks::kShift, ks::kCtrlBit));
    keymap.Set(table, 97, Sym(ks::kShift, ks::kCtrlBit));
    keymap.Set(table, 56, Sym(ks::kShift, ks::kAltBit));
    keymap.Set(table, 100, Sym(ks::kShift, ks::kAltGrBit));
    keymap.Set(table, 28, Sym(ks::kSpecial, ks::kEnter));
    keymap.Set(table, 1, Sym(ks::kLatin, 27));    // Escape
    keymap.Set(table, 14, Sym(ks::kLatin, 127));  // Backspace sends Delete
    keymap.Set(table, 59, Sym(ks::kFunction, 0));
    // The cursor block, and the keypad (digits, the decimal key as a comma, and its other keys).
    for (const auto& [keycode, sym] : kCursorBlock) keymap.Set(table, keycode, sym);
    for (const auto& [keycode, value] : kKeypad) {
      keymap.Set(table, keycode, Sym(table == kAlt && value <= 9 ? ks::kAscii : ks::kPad, value));
    }
  }
  keymap.Set(kPlain, 58, Sym(ks::kSpecial, ks::kCapsLock));
  keymap.Set(kPlain, 69, Sym(ks::kSpecial, ks::kNumLock));
  keymap.Set(kPlain, 70, Sym(ks::kSpecial, ks::kScrollLock));
  keymap.Set(kCtrl, 70, Sym(ks::kSpecial, 11));  // Show_State, as the default keymap has it
  keymap.Set(kPlain, 127, Sym(ks::kSpecial, ks::kCompose));
  // Letters: a, q, e, c, x, z (keycode 21, the US Y), y (keycode 44, the US Z), ü (the US [).
  const struct {
    int keycode;
    char32_t lower;
    char32_t upper;
  } letters[] = {{30, U'a', U'A'}, {48, U'b', U'B'}, {16, U'q', U'Q'}, {18, U'e', U'E'},
                 {46, U'c', U'C'}, {37, U'k', U'K'}, {45, U'x', U'X'}, {21, U'z', U'Z'},
                 {44, U'y', U'Y'}, {26, 0xFC, 0xDC}};
  for (const auto& letter : letters) {
    keymap.Set(kPlain, letter.keycode, Sym(ks::kLetter, static_cast<std::uint8_t>(letter.lower)));
    keymap.Set(kShift, letter.keycode, Sym(ks::kLetter, static_cast<std::uint8_t>(letter.upper)));
    if (letter.lower < 0x80) {
      keymap.Set(kCtrl, letter.keycode,
                 Sym(ks::kLatin, static_cast<std::uint8_t>(letter.lower - 0x60)));
      keymap.Set(kAlt, letter.keycode, Sym(ks::kMeta, static_cast<std::uint8_t>(letter.lower)));
    }
  }
  keymap.Set(kPlain, 3, Sym(ks::kLatin, '2'));
  keymap.Set(kShift, 3, Sym(ks::kLatin, '"'));
  keymap.Set(kPlain, 57, Sym(ks::kLatin, ' '));
  keymap.Set(kPlain, 41, Sym(ks::kLatin, '^'));
  keymap.Set(kPlain, 52, Sym(ks::kLatin, '.'));
  keymap.Set(kShift, 52, Sym(ks::kLatin, ':'));
  keymap.Set(kPlain, 12, Unicode(0xDF));  // ß
  keymap.Set(kAltGr, 12, Sym(ks::kLatin, '\\'));
  keymap.Set(kAltGr, 18, Unicode(0x20AC));  // €, which code page 437 lacks
  keymap.Set(kAltGr, 16, Sym(ks::kLatin, '@'));
  keymap.Set(kAltGr, 30, Unicode(0x03B1));    // alpha, as a Greek table has it
  keymap.Set(kAltGr, 57, Unicode(0x00A0));    // no-break space
  keymap.Set(kPlain, 13, Sym(ks::kDead, 1));  // dead acute
  keymap.Set(kShift, 13, Sym(ks::kDead, 0));  // dead grave
  // The key beside left Shift set to VoidSymbol.
  keymap.Set(kPlain, 86, Sym(ks::kSpecial, ks::kHole));
  // Console keys.
  keymap.Set(kAlt, 59, Sym(ks::kConsole, 0));      // Alt+F1: console 1
  keymap.Set(kCtrlAlt, 60, Sym(ks::kConsole, 1));  // Ctrl+Alt+F2: console 2
  keymap.Set(kAlt, 105, Sym(ks::kSpecial, ks::kPreviousConsole));
  keymap.Set(kAlt, 106, Sym(ks::kSpecial, ks::kNextConsole));
  keymap.compositions = {{U'\'', U'a', 0xE1},
                         {U'`', U'a', 0xE0},
                         {U'^', U'a', 0xE2},
                         {U'~', U'a', 0xE3},
                         {U'^', U'e', 0xEA}};
  return keymap;
}

// The medium-raw bytes of a press and of a release of a keycode below 128.
inline std::string Press(int keycode) {
  return std::string(1, static_cast<char>(keycode));
}
inline std::string Release(int keycode) {
  return std::string(1, static_cast<char>(keycode | 0x80));
}
inline std::string Tap(int keycode) {
  return Press(keycode) + Release(keycode);
}
// A key tapped while a modifier key is held.
inline std::string With(int modifier, const std::string& keys) {
  return Press(modifier) + keys + Release(modifier);
}

}  // namespace renfold::test
