#include "console/host/terminal/medium_raw_parser.h"

namespace renfold::host::terminal {
namespace {

constexpr std::uint8_t kReleaseBit = 0x80;
constexpr std::uint8_t kLowBits = 0x7F;

}  // namespace

std::optional<KeycodeEvent> MediumRawParser::Feed(std::uint8_t byte) {
  // Both bytes after the 0 have bit 7 set; the upper seven bits are never 0 (a keycode below 128
  // comes in one byte).
  const bool continuation = (byte & kReleaseBit) != 0 && (pending_ == 1 || (byte & kLowBits) != 0);
  if (pending_ > 0 && continuation) {
    if (--pending_ == 1) {
      high_ = byte & kLowBits;
      return std::nullopt;
    }
    return KeycodeEvent{high_ << 7 | (byte & kLowBits), release_};
  }
  // A byte that cannot continue a long keycode starts afresh: the broken one is dropped.
  pending_ = 0;
  release_ = (byte & kReleaseBit) != 0;
  if ((byte & kLowBits) == 0) {
    pending_ = 2;
    return std::nullopt;
  }
  return KeycodeEvent{byte & kLowBits, release_};
}

}  // namespace renfold::host::terminal
