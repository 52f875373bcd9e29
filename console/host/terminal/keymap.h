#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace renfold::host::terminal {

// The Linux console's keymap as the console hands its entries out: for each shift state (a
// table) and keycode a 16-bit key symbol, the type in the high byte and the value in the low byte;
// a symbol whose type byte is beyond the known types is a Unicode character (the code point with
// its bits 12-15 inverted).
namespace keysym {
// Types.
inline constexpr std::uint8_t kLatin = 0;
inline constexpr std::uint8_t kFunction = 1;
inline constexpr std::uint8_t kSpecial = 2;
inline constexpr std::uint8_t kPad = 3;
inline constexpr std::uint8_t kDead = 4;
inline constexpr std::uint8_t kConsole = 5;
inline constexpr std::uint8_t kCursor = 6;
inline constexpr std::uint8_t kShift = 7;
inline constexpr std::uint8_t kMeta = 8;
inline constexpr std::uint8_t kAscii = 9;
inline constexpr std::uint8_t kLock = 10;
inline constexpr std::uint8_t kLetter = 11;  // a Latin letter: Caps Lock applies
inline constexpr std::uint8_t kStickyLock = 12;
inline constexpr std::uint8_t kDead2 = 13;  // a dead key named by its diacritic itself
inline constexpr std::uint8_t kTypeCount = 15;
inline constexpr std::uint8_t kUnicode = 0xFF;  // not the console's: a Unicode character

// Values of the special keys.
inline constexpr std::uint8_t kHole = 0;  // also VoidSymbol: the key types nothing
inline constexpr std::uint8_t kEnter = 1;
inline constexpr std::uint8_t kCapsLock = 7;
inline constexpr std::uint8_t kNumLock = 8;
inline constexpr std::uint8_t kScrollLock = 9;
inline constexpr std::uint8_t kCapsOn = 13;
inline constexpr std::uint8_t kCompose = 14;
inline constexpr std::uint8_t kPreviousConsole = 16;
inline constexpr std::uint8_t kNextConsole = 17;
inline constexpr std::uint8_t kBareNumLock = 19;
inline constexpr std::uint8_t kNoSuchTable = 127;

// Values of the keypad keys: the digits 0 to 9, then + - * / Enter , . +- ( ).
inline constexpr std::uint8_t kPadEnter = 14;
inline constexpr std::uint8_t kPadComma = 15;  // the decimal key of layouts that write a comma
inline constexpr std::uint8_t kPadDot = 16;
inline constexpr std::uint8_t kPadValueCount = 20;

// Bits of the shift state; a table's number is the set of bits held.
inline constexpr int kShiftBit = 0;
inline constexpr int kAltGrBit = 1;
inline constexpr int kCtrlBit = 2;
inline constexpr int kAltBit = 3;
inline constexpr int kShiftLeftBit = 4;
inline constexpr int kShiftRightBit = 5;
inline constexpr int kCtrlLeftBit = 6;
inline constexpr int kCtrlRightBit = 7;
inline constexpr int kBitCount = 8;
}  // namespace keysym

struct Keysym {
  std::uint8_t type = keysym::kSpecial;
  std::uint8_t value = keysym::kHole;
  char32_t codePoint = 0;  // for kUnicode
};

// Takes a 16-bit entry apart.
Keysym DecodeKeysym(std::uint16_t entry);

// One line of the compose table: the diacritic (or first character) and the base character give
// the result. Unicode code points.
struct Composition {
  char32_t diacritic = 0;
  char32_t base = 0;
  char32_t result = 0;
};

// The tables of every shift state the keymap has (any set of the eight modifier bits: Debian's
// Greek keymap switches with CtrlL, tables 64 and up), for the keycodes below 128, and the
// compose table. Only the tables present take room.
class Keymap {
 public:
  static constexpr int kTableCount = 1 << keysym::kBitCount;
  static constexpr int kKeycodeCount = 128;

  // Makes the table present, every entry a hole until set.
  void AddTable(int table);
  void Set(int table, int keycode, std::uint16_t entry);
  bool HasTable(int table) const;
  // Nothing when the table or keycode is beyond those kept, or the table is absent.
  std::optional<Keysym> Entry(int table, int keycode) const;

  std::vector<Composition> compositions;

 private:
  using Table = std::array<std::uint16_t, kKeycodeCount>;
  // For each shift state, 1 + its place in tables_, or 0 when the keymap has no such table.
  std::array<std::uint16_t, kTableCount> slots_{};
  std::vector<Table> tables_;
};

}  // namespace renfold::host::terminal
