// The console's keycodes as the PC keyboard's scan codes.
#include "console/host/terminal/linux_keycodes.h"

#include <gtest/gtest.h>

namespace renfold::host::terminal {
namespace {

TEST(LinuxKeycodes, KeysOfTheAtKeyboardKeepTheirScanCodes) {
  for (int code = 1; code <= 83; ++code) {
    SCOPED_TRACE(code);
    EXPECT_EQ(PcKeyOfKeycode(code), (PcKeyId{static_cast<std::uint8_t>(code), false}));
  }
  EXPECT_EQ(PcKeyOfKeycode(86), (PcKeyId{0x56, false}));  // the ISO key beside left Shift
  EXPECT_EQ(PcKeyOfKeycode(87), (PcKeyId{0x57, false}));  // F11
  EXPECT_EQ(PcKeyOfKeycode(88), (PcKeyId{0x58, false}));  // F12
}

TEST(LinuxKeycodes, KeysOfTheEnhancedKeyboardComeBehindE0) {
  const struct {
    int keycode;
    std::uint8_t scan;
  } cases[] = {
      {96, 0x1C},  {97, 0x1D},  {98, 0x35},  {99, 0x37},  {100, 0x38}, {102, 0x47},
      {103, 0x48}, {104, 0x49}, {105, 0x4B}, {106, 0x4D}, {107, 0x4F}, {108, 0x50},
      {109, 0x51}, {110, 0x52}, {111, 0x53}, {125, 0x5B}, {126, 0x5C}, {127, 0x5D},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keycode);
    EXPECT_EQ(PcKeyOfKeycode(c.keycode), (PcKeyId{c.scan, true}));
  }
}

TEST(LinuxKeycodes, KeysThePcDoesNotHaveGiveNoKey) {
  for (const int code : {0, 84, 85, 89, 101, 112, 113, 114, 115, 119, 128, 183, 248, 0x3FFF}) {
    SCOPED_TRACE(code);
    EXPECT_FALSE(PcKeyOfKeycode(code).has_value());
  }
}

TEST(LinuxKeycodes, NumLockSwitchesTheKeypadDigitsAndDotOnly) {
  for (int code = 60; code <= 90; ++code) {
    const bool padKey = code >= 71 && code <= 83 && code != 74 && code != 78;
    EXPECT_EQ(IsNumLockPadKey(code), padKey) << code;
  }
}

}  // namespace
}  // namespace renfold::host::terminal
