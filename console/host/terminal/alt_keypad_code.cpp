/*
 * Gathers keypad digits pressed under Alt into a code kept between calls; only the release of Alt
 * hands it out, so events must arrive in order.
 */
#include "console/host/terminal/alt_keypad_code.h"

#include <utility>

namespace renfold::host::terminal {
namespace {

// The digit of a keypad key by its scan code (without the E0 prefix of the grey keys).
std::optional<std::uint8_t> PadDigit(const KeyEvent& event) {
  if (event.extended) return std::nullopt;
  switch (event.scan) {
    case 0x52:
      return 0;
    case 0x4F:
      return 1;
    case 0x50:
      return 2;
    case 0x51:
      return 3;
    case 0x4B:
      return 4;
    case 0x4C:
      return 5;
    case 0x4D:
      return 6;
    case 0x47:
      return 7;
    case 0x48:
      return 8;
    case 0x49:
      return 9;
    default:
      return std::nullopt;
  }
}

bool IsModifierKey(std::uint8_t scanCode) {
  return scanCode == scan::kAlt || scanCode == scan::kCtrl || scanCode == scan::kLeftShift ||
         scanCode == scan::kRightShift;
}

}  // namespace

std::optional<PcKey> AltKeypadCode::Take(const KeyEvent& event) {
  if (event.release) {
    // Releasing a digit key leaves the code alone, so the next digit can extend it.
    if (event.scan != scan::kAlt || event.pausePrefix) return std::nullopt;
    // Both fields are cleared before the test, so a rejected entry leaves nothing behind.
    const bool entered = std::exchange(entering_, false);
    const std::uint8_t code = std::exchange(code_, 0);
    if (!entered || code == 0) return std::nullopt;
    return PcKey{code, 0};
  }
  if (const auto digit = PadDigit(event); digit && event.alt && !event.ctrl) {
    // Wraps modulo 256: digits 3, 0, 0 give 3, 30, then 300 - 256 = 44.
    code_ = static_cast<std::uint8_t>(code_ * 10 + *digit);
    entering_ = true;
    return std::nullopt;
  }
  // A digit without Alt, or with Ctrl, also lands here and resets the code.
  if (!IsModifierKey(event.scan) || event.pausePrefix) {
    entering_ = false;
    code_ = 0;
  }
  return std::nullopt;
}

}  // namespace renfold::host::terminal
