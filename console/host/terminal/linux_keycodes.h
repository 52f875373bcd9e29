#pragma once

#include <optional>

#include "console/host/terminal/pc_key_table.h"

namespace renfold::host::terminal {

// Keycodes of the Linux input layer, as the console's medium-raw keyboard mode reports them.
// The keys of the AT keyboard (1 to 88) carry their set-1 scan codes as keycodes; the keys that
// the enhanced keyboard sends behind E0 have keycodes of their own.
namespace keycode {
inline constexpr int kLeftShift = 42;
inline constexpr int kRightShift = 54;
inline constexpr int kPadStar = 55;
inline constexpr int kNumLock = 69;
inline constexpr int kScrollLock = 70;
inline constexpr int kPadFirst = 71;  // keypad 7 .. keypad dot (83): the Num Lock keys
inline constexpr int kPadLast = 83;
inline constexpr int kPadEnter = 96;
inline constexpr int kRightCtrl = 97;
inline constexpr int kPrintScreen = 99;  // SysRq with Alt
inline constexpr int kRightAlt = 100;
inline constexpr int kPause = 119;
inline constexpr int kLimit = 0x4000;  // the medium-raw form carries 14 bits
}  // namespace keycode

// The PC key a keycode stands for; none for keys that the PC keyboard does not have (media keys,
// F13 and beyond). Pause has no key of its own on the PC: it sends Ctrl+Num Lock behind E1, or
// with Ctrl the Break key (see AppendNumberedKey's Pause).
std::optional<PcKeyId> PcKeyOfKeycode(int keycode);

// True for the keys of the numeric keypad that Num Lock switches between digits and cursor keys.
constexpr bool IsNumLockPadKey(int code) {
  return code >= keycode::kPadFirst && code <= keycode::kPadLast && code != 74 && code != 78;
}

}  // namespace renfold::host::terminal
