// The console's keycodes as the PC keyboard's keys: each key of the input layer, named as the
// kernel names it, is the PC key of the same name.
#include "console/host/terminal/linux_keycodes.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

namespace renfold::host::terminal {
namespace {

TEST(LinuxKeycodes, KeysAreThePcKeysOfTheSameName) {
  const struct {
    const char* name;
    int keycode;
    PcKeyId key;
  } cases[] = {
      {"Esc", KEY_ESC, keys::kEsc},
      {"Backspace", KEY_BACKSPACE, keys::kBackspace},
      {"Tab", KEY_TAB, keys::kTab},
      {"Enter", KEY_ENTER, keys::kEnter},
      {"A", KEY_A, KeyForAscii('a').key},
      {"Z", KEY_Z, KeyForAscii('z').key},
      {"backslash", KEY_BACKSLASH, KeyForAscii('\\').key},
      {"left Shift", KEY_LEFTSHIFT, {scan::kLeftShift, false}},
      {"right Shift", KEY_RIGHTSHIFT, {scan::kRightShift, false}},
      {"left Ctrl", KEY_LEFTCTRL, {scan::kCtrl, false}},
      {"left Alt", KEY_LEFTALT, {scan::kAlt, false}},
      {"Caps Lock", KEY_CAPSLOCK, {scan::kCapsLock, false}},
      {"F1", KEY_F1, keys::F(1)},
      {"F10", KEY_F10, keys::F(10)},
      {"F11", KEY_F11, keys::kF11},
      {"F12", KEY_F12, keys::kF12},
      {"Num Lock", KEY_NUMLOCK, {scan::kNumLock, false}},
      {"Scroll Lock", KEY_SCROLLLOCK, {scan::kScrollLockOrBreak, false}},
      {"keypad 7", KEY_KP7, keys::PadDigit(7)},
      {"keypad 0", KEY_KP0, keys::PadDigit(0)},
      {"keypad dot", KEY_KPDOT, keys::kPadDot},
      {"keypad minus", KEY_KPMINUS, keys::kPadMinus},
      {"keypad plus", KEY_KPPLUS, keys::kPadPlus},
      {"keypad asterisk", KEY_KPASTERISK, keys::kPadStar},
      // The enhanced keyboard's keys, which it sends behind E0.
      {"keypad Enter", KEY_KPENTER, keys::kPadEnter},
      {"keypad slash", KEY_KPSLASH, keys::kPadSlash},
      {"right Ctrl", KEY_RIGHTCTRL, {scan::kCtrl, true}},
      {"right Alt", KEY_RIGHTALT, {scan::kAlt, true}},
      {"Print Screen", KEY_SYSRQ, keys::kPrintScreen},
      {"Home", KEY_HOME, keys::kHome},
      {"Up", KEY_UP, keys::kUp},
      {"PgUp", KEY_PAGEUP, keys::kPgUp},
      {"Left", KEY_LEFT, keys::kLeft},
      {"Right", KEY_RIGHT, keys::kRight},
      {"End", KEY_END, keys::kEnd},
      {"Down", KEY_DOWN, keys::kDown},
      {"PgDn", KEY_PAGEDOWN, keys::kPgDn},
      {"Ins", KEY_INSERT, keys::kIns},
      {"Del", KEY_DELETE, keys::kDel},
      {"the ISO key beside left Shift", KEY_102ND, {0x56, false}},
      {"left Windows", KEY_LEFTMETA, {0x5B, true}},
      {"right Windows", KEY_RIGHTMETA, {0x5C, true}},
      {"Menu", KEY_COMPOSE, {0x5D, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PcKeyOfKeycode(c.keycode), c.key);
  }
}

TEST(LinuxKeycodes, KeysThePcDoesNotHaveGiveNoKey) {
  for (const int code : {KEY_RESERVED, KEY_ZENKAKUHANKAKU, KEY_F13, KEY_F24, KEY_MUTE, KEY_VOLUMEUP,
                         KEY_POWER, KEY_PAUSE, KEY_KPEQUAL, KEY_MACRO, 0x3FFF}) {
    SCOPED_TRACE(code);
    EXPECT_FALSE(PcKeyOfKeycode(code).has_value());
  }
}

TEST(LinuxKeycodes, NumLockSwitchesTheKeypadDigitsAndDotOnly) {
  for (const int code : {KEY_KP0, KEY_KP1, KEY_KP2, KEY_KP3, KEY_KP4, KEY_KP5, KEY_KP6, KEY_KP7,
                         KEY_KP8, KEY_KP9, KEY_KPDOT}) {
    EXPECT_TRUE(IsNumLockPadKey(code)) << code;
  }
  for (const int code : {KEY_KPMINUS, KEY_KPPLUS, KEY_KPASTERISK, KEY_KPSLASH, KEY_KPENTER,
                         KEY_NUMLOCK, KEY_7, KEY_HOME, KEY_F11, KEY_SCROLLLOCK}) {
    EXPECT_FALSE(IsNumLockPadKey(code)) << code;
  }
}

}  // namespace
}  // namespace renfold::host::terminal
