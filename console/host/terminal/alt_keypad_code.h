#pragma once

#include <cstdint>
#include <optional>

#include "console/host/pc_key.h"

namespace renfold::host::terminal {

// The PC keyboard's character entry with Alt and the keypad digits: while Alt is held, each
// digit typed on the keypad (with Num Lock on or off) adds to a code, kept to a byte as the PC
// does; when Alt is let go, a code other than 0 is the character of that code, with scan code 0
// (Alt+130 is the code page's é). Any other key pressed meanwhile starts the code afresh. It needs
// the releases of Alt, so it works only where key events arrive in full.
class AltKeypadCode {
 public:
  // Takes one key event that the keyboard watch passed on; the character entered, once.
  std::optional<PcKey> Take(const KeyEvent& event);

 private:
  std::uint8_t code_ = 0;
  bool entering_ = false;
};

}  // namespace renfold::host::terminal
