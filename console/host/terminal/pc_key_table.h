#pragma once

#include <cstdint>

#include "console/host/pc_key.h"

namespace renfold::host::terminal {

// Shift-state bits. The values are those of the xterm modifier parameter minus one.
namespace modifier {
inline constexpr std::uint8_t kShift = 1;
inline constexpr std::uint8_t kAlt = 2;
inline constexpr std::uint8_t kCtrl = 4;
}  // namespace modifier

// A physical key of the PC keyboard: its scan code and whether the keyboard sends it behind the
// E0 prefix (the enhanced keyboard's separate cursor block, keypad Enter and keypad slash).
struct PcKeyId {
  std::uint8_t scan = 0;
  bool extended = false;
  friend bool operator==(const PcKeyId&, const PcKeyId&) = default;
};

// The key event of a press of a key in a shift state, with the key code the keyboard service puts
// into the type-ahead for it. Alt takes precedence over Ctrl, and Ctrl over Shift, as in the
// firmware's translation; a combination that gives no key code gives an event without a key.
KeyEvent PressOf(PcKeyId key, std::uint8_t modifiers);

// The key and shift state that type an ASCII byte on the US layout: printable characters as
// themselves (Shift for the upper row), control bytes as Ctrl with the key of their twin (Ctrl-C
// is Ctrl with the C key), 8 and 127 Backspace, 9 Tab, 13 Enter, 27 Esc.
struct TypedKey {
  PcKeyId key;
  std::uint8_t modifiers = 0;
};
TypedKey KeyForAscii(std::uint8_t byte);  // byte < 128

// The keys that terminal sequences name.
namespace keys {
inline constexpr PcKeyId kEsc{scan::kEsc, false};
inline constexpr PcKeyId kBackspace{scan::kBackspace, false};
inline constexpr PcKeyId kTab{scan::kTab, false};
inline constexpr PcKeyId kEnter{scan::kEnter, false};
inline constexpr PcKeyId kPadStar{scan::kPrtScOrPadStar, false};
inline constexpr PcKeyId kPadMinus{0x4A, false};
inline constexpr PcKeyId kPadPlus{0x4E, false};
inline constexpr PcKeyId kPadDot{0x53, false};
inline constexpr PcKeyId kPadEnter{scan::kEnter, true};
inline constexpr PcKeyId kPadSlash{0x35, true};
inline constexpr PcKeyId kHome{scan::kHome, true};
inline constexpr PcKeyId kUp{scan::kUp, true};
inline constexpr PcKeyId kPgUp{scan::kPgUp, true};
inline constexpr PcKeyId kLeft{scan::kLeft, true};
inline constexpr PcKeyId kRight{scan::kRight, true};
inline constexpr PcKeyId kEnd{scan::kEnd, true};
inline constexpr PcKeyId kDown{scan::kDown, true};
inline constexpr PcKeyId kPgDn{scan::kPgDn, true};
inline constexpr PcKeyId kIns{scan::kIns, true};
inline constexpr PcKeyId kDel{scan::kDel, true};
// The enhanced keyboard's own Print Screen key: E0 37 (with Ctrl it is Ctrl+PrtSc).
inline constexpr PcKeyId kPrintScreen{scan::kPrtScOrPadStar, true};
// The keyboard reports F11 and F12 as 57h and 58h; the keyboard service hands them out as 85h and
// 86h.
inline constexpr PcKeyId kF11{0x57, false};
inline constexpr PcKeyId kF12{0x58, false};

// F1..F10 (n from 1 to 10).
constexpr PcKeyId F(int n) {
  return {static_cast<std::uint8_t>(scan::kF1 + n - 1), false};
}
// The keypad digits with Num Lock on (the keypad's scan codes).
constexpr PcKeyId PadDigit(int digit) {
  constexpr std::uint8_t kScans[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
  return {kScans[digit], false};
}
}  // namespace keys

}  // namespace renfold::host::terminal
