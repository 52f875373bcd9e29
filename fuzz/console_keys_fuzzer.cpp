// The Linux console's medium-raw keyboard bytes through the keycode translation (a German
// keymap): a release never gives a key code, each keycode gives a few events at most, the lock
// state stays within the lights, and once every key is let go the keyboard types as it did at
// the start (the shift state forgotten, no dead key or compose left pending).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/host/terminal/console_key_translator.h"
#include "console/host/terminal/medium_raw_parser.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/console_keymap_fixture.h"

namespace {

using renfold::host::KeyEvent;
using renfold::host::terminal::ConsoleKeyTranslator;
using renfold::host::terminal::KeycodeEvent;
using renfold::host::terminal::LightBits;
using renfold::host::terminal::MediumRawParser;

// Pause gives the most: its four make and break codes.
constexpr std::size_t kMostEventsOfAKey = 4;
constexpr int kSpace = 57;
constexpr int kA = 30;
constexpr int kLastTracked = 255;

void Check(ConsoleKeyTranslator& translator, KeycodeEvent key, std::vector<KeyEvent>& events,
           const std::string& detail) {
  events.clear();
  translator.Translate(key, events);
  RENFOLD_FUZZ_CHECK(events.size() <= kMostEventsOfAKey, "too many events: " + detail);
  for (const KeyEvent& event : events) {
    RENFOLD_FUZZ_CHECK(!(event.release && event.givesKey), "a release gave a key: " + detail);
    RENFOLD_FUZZ_CHECK(!event.givesKey || event.key.character != 0 || event.key.scan != 0,
                       "an empty key code: " + detail);
  }
  RENFOLD_FUZZ_CHECK(LightBits(translator.Locks()) < 8, "lock state beyond the lights: " + detail);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string detail = renfold::fuzz::Escaped(bytes);
  ConsoleKeyTranslator translator(renfold::test::GermanKeymap(), {});
  MediumRawParser parser;
  std::vector<KeyEvent> events;
  for (const char byte : bytes) {
    if (const auto key = parser.Feed(static_cast<std::uint8_t>(byte))) {
      Check(translator, *key, events, detail);
    }
  }
  // Every key let go, then two spaces end a pending dead key or compose.
  for (int keycode = 1; keycode <= kLastTracked; ++keycode) {
    Check(translator, {keycode, true}, events, detail);
  }
  for (const int keycode : {kSpace, kSpace, kA})
    Check(translator, {keycode, false}, events, detail);
  const std::uint8_t expected = translator.Locks().caps ? 'A' : 'a';
  RENFOLD_FUZZ_CHECK(
      events.size() == 1 && events[0].givesKey && events[0].key.character == expected,
      "a typed after every key was let go: " + detail);
  return 0;
}
