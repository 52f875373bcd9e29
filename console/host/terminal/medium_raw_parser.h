#pragma once

#include <cstdint>
#include <optional>

namespace renfold::host::terminal {

// One press or release of a key, by its keycode (see linux_keycodes.h). A key held down repeats
// as further presses.
struct KeycodeEvent {
  int keycode = 0;
  bool release = false;
  friend bool operator==(const KeycodeEvent&, const KeycodeEvent&) = default;
};

// Reads the Linux console's medium-raw keyboard bytes: a keycode below 128 is one byte, with bit 7
// set on a release; a larger keycode comes as three bytes: 0 (with bit 7 set on a release), then
// its upper and its lower seven bits, each with bit 7 set. Bytes may come one at a time.
class MediumRawParser {
 public:
  std::optional<KeycodeEvent> Feed(std::uint8_t byte);

 private:
  int pending_ = 0;  // bytes still to come of a three-byte keycode
  bool release_ = false;
  int high_ = 0;
};

}  // namespace renfold::host::terminal
