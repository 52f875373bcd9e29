// The bytes of the console's medium-raw keyboard mode as presses and releases of keycodes.
#include "console/host/terminal/medium_raw_parser.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace renfold::host::terminal {
namespace {

std::vector<KeycodeEvent> Parse(std::string_view bytes) {
  MediumRawParser parser;
  std::vector<KeycodeEvent> events;
  for (const char byte : bytes) {
    if (const auto event = parser.Feed(static_cast<std::uint8_t>(byte))) events.push_back(*event);
  }
  return events;
}

TEST(MediumRawParser, KeycodesPressedAndReleased) {
  const struct {
    const char* name;
    std::string_view bytes;
    std::vector<KeycodeEvent> events;
  } cases[] = {
      {"a press and release", "\x1e\x9e", {{30, false}, {30, true}}},
      {"a held key repeats as presses",
       "\x1e\x1e\x1e\x9e",
       {{30, false}, {30, false}, {30, false}, {30, true}}},
      {"keycode 127", "\x7f\xff", {{127, false}, {127, true}}},
      {"keycode 128 in three bytes", std::string_view("\x00\x81\x80", 3), {{128, false}}},
      {"F13 (183) pressed and released",
       std::string_view("\x00\x81\xb7\x80\x81\xb7", 6),
       {{183, false}, {183, true}}},
      {"the largest keycode", std::string_view("\x00\xff\xff", 3), {{0x3FFF, false}}},
      {"short keys around a long one",
       std::string_view("\x1d\x00\x81\xb7\x9d", 5),
       {{29, false}, {183, false}, {29, true}}},
      {"a long keycode cut short is dropped", std::string_view("\x00\x81\x1e", 3), {{30, false}}},
      {"a long keycode cut short by another",
       std::string_view("\x00\x00\x81\x80", 4),
       {{128, false}}},
      {"a long keycode cut short by the release of one",
       std::string_view("\x00\x80\x81\x80", 4),
       {{128, true}}},
      {"a long release cut short by a press", std::string_view("\x80\x81\x1e", 3), {{30, false}}},
      {"a long release, then a short one",
       std::string_view("\x80\x81\x9e\x9e", 4),
       {{158, true}, {30, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Parse(c.bytes), c.events);
  }
}

}  // namespace
}  // namespace renfold::host::terminal
