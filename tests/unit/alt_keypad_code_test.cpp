// Characters entered with Alt and the keypad digits, as the PC keyboard makes them.
#include "console/host/terminal/alt_keypad_code.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/host/terminal/pc_key_table.h"

namespace renfold::host::terminal {
namespace {

constexpr PcKeyId kAltKey{scan::kAlt, false};
constexpr PcKeyId kRightAltKey{scan::kAlt, true};
constexpr PcKeyId kCtrlKey{scan::kCtrl, false};

KeyEvent Released(KeyEvent event) {
  event.release = true;
  event.givesKey = false;
  return event;
}

// What the keys give: "a" for Alt held over the digits and let go, a digit for a keypad digit
// with Alt, "g" for the grey cursor key of the same place, "x" for another key, "c" for Ctrl held
// with Alt, "r" for the right Alt.
std::vector<PcKey> Enter(const std::string& keys) {
  AltKeypadCode entry;
  std::vector<PcKey> entered;
  std::vector<KeyEvent> events;
  std::uint8_t held = 0;
  PcKeyId alt = kAltKey;
  for (const char key : keys) {
    if (key == 'r') alt = kRightAltKey;
    if (key == 'a' || key == 'r') {
      held = modifier::kAlt;
      events.push_back(PressOf(alt, held));
    } else if (key == 'c') {
      held |= modifier::kCtrl;
      events.push_back(PressOf(kCtrlKey, held));
    } else if (key >= '0' && key <= '9') {
      const KeyEvent press = PressOf(keys::PadDigit(key - '0'), held);
      events.push_back(press);
      events.push_back(Released(press));
    } else if (key == 'g') {
      const KeyEvent press = PressOf(keys::kEnd, held);
      events.push_back(press);
      events.push_back(Released(press));
    } else if (key == 'x') {
      const KeyEvent press = PressOf({0x2D, false}, held);
      events.push_back(press);
      events.push_back(Released(press));
    } else if (key == '.') {
      events.push_back(Released(PressOf(alt, 0)));
      held = 0;
    }
  }
  for (const KeyEvent& event : events) {
    if (const auto key = entry.Take(event)) entered.push_back(*key);
  }
  return entered;
}

TEST(AltKeypadCode, TheCodeOfTheDigitsOnceAltIsLetGo) {
  const struct {
    const char* name;
    std::string keys;
    std::vector<PcKey> entered;
  } cases[] = {
      {"Alt+130 is the code page's e acute", "a130.", {{130, 0}}},
      {"Alt+65 is A", "a65.", {{'A', 0}}},
      {"the right Alt too", "r65.", {{'A', 0}}},
      {"a leading zero changes nothing", "a065.", {{'A', 0}}},
      {"the code kept to a byte", "a300.", {{44, 0}}},
      {"Alt+0 is nothing", "a0.", {}},
      {"nothing before Alt is let go", "a65", {}},
      {"Alt alone is nothing", "a.", {}},
      {"another key starts afresh", "a6x5.", {{5, 0}}},
      {"the grey cursor keys are no digits", "a6g.", {}},
      {"not with Ctrl", "ac65.", {}},
      {"digits without Alt are nothing", "65.", {}},
      {"two codes, one after the other", "a66.a67.", {{'B', 0}, {'C', 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Enter(c.keys), c.entered);
  }
}

}  // namespace
}  // namespace renfold::host::terminal
