#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "console/host/pc_key.h"
#include "console/host/terminal/console_switch.h"
#include "console/host/terminal/keymap.h"
#include "console/host/terminal/medium_raw_parser.h"

namespace renfold::host::terminal {

// Caps Lock, Num Lock and Scroll Lock, as the program keeps them.
struct LockState {
  bool caps = false;
  bool num = false;
  bool scroll = false;
  friend bool operator==(const LockState&, const LockState&) = default;
};

// The keyboard lights' bits (Scroll Lock 1, Num Lock 2, Caps Lock 4), which are also the bits of
// the console's lock flags.
std::uint8_t LightBits(LockState locks);
LockState LocksOfBits(std::uint8_t bits);

// What a key did besides its key events.
struct ConsoleKeyEffects {
  std::optional<ConsoleSwitch> consoleSwitch;
  bool locksChanged = false;
};

// Turns the console's keycodes into the PC keyboard's key events. The make and break codes come
// from the keycode table and the key codes of the editing and function keys from the PC key
// table; the characters come from the console's keymap (in the shift state the program keeps
// from the presses and releases of the modifier keys the keymap names, and its lock keys), with
// Caps Lock on its letters, its dead keys and the compose key, as the console itself would
// translate them; a key the keymap leaves empty types nothing. The PC's own Shift, Ctrl and Alt
// are the keymap's Shift, Control, Alt and AltGr and the PC's modifier keys themselves. The lock
// keys toggle on their presses as on the PC (not Num Lock and Scroll Lock with Ctrl: those are
// the pause and the break key). A character that code page 437 lacks gives an event that cannot
// be placed (the keyboard beeps).
class ConsoleKeyTranslator {
 public:
  ConsoleKeyTranslator(Keymap keymap, LockState locks);

  ConsoleKeyEffects Translate(KeycodeEvent event, std::vector<KeyEvent>& out);
  LockState Locks() const { return locks_; }
  // No key is held any more: the keyboard went to another console, which took the releases.
  void ForgetHeldKeys();
  // True while the program counts a modifier key of the keymap as held.
  bool ModifierHeld() const;
  // True when the key is held as a modifier of the keymap.
  bool HoldsModifierKey(int keycode) const;
  // The modifier keys whose shift-state bits the console no longer counts as held (`heldBits`,
  // the console's own shift state) are let go: their releases went to another console while
  // another program showed it. Only when the console's state has seen no more than the keycodes
  // translated so far and those about to be, and these release no modifier held.
  void KeepOnlyModifiersHeld(std::uint8_t heldBits);

 private:
  static constexpr int kTrackedKeycodes = 256;

  struct Held {
    bool down = false;
    int shiftBit = -1;       // the shift-state bit the key set
    bool fakeShift = false;  // Print Screen sent the E0 2A before its own code
  };

  int Table() const;
  bool BitHeld(int bit) const { return shiftDown_[static_cast<std::size_t>(bit)] > 0; }
  bool KeyDown(int keycode) const;
  std::uint8_t PcModifiers() const;
  bool DigitsOnPad(int keycode) const;
  Keysym Lookup(int keycode) const;
  void TrackShift(int keycode, const Keysym& sym);
  bool ToggleLock(int keycode, const Keysym& sym);
  void Press(int keycode, const Keysym& sym, ConsoleKeyEffects& effects,
             std::vector<KeyEvent>& out);
  void Release(int keycode, std::vector<KeyEvent>& out);
  void AppendPrintScreen(int keycode, std::vector<KeyEvent>& out);
  std::optional<char32_t> Character(int keycode, const Keysym& sym) const;
  std::optional<char32_t> PadCharacter(int keycode, std::uint8_t value) const;
  void TakeCharacter(KeyEvent& event, std::optional<char32_t> character,
                     std::vector<KeyEvent>& out);
  char32_t WithDiacritic(char32_t character, std::vector<KeyEvent>& out);
  Held* HeldOf(int keycode);

  Keymap keymap_;
  bool ownKeymap_;  // the console's keymap, not the PC's keys alone
  LockState locks_;
  std::array<std::uint8_t, keysym::kBitCount> shiftDown_{};
  std::uint8_t lockBits_ = 0;  // shift-state bits the keymap's lock keys hold
  std::array<Held, kTrackedKeycodes> held_{};
  std::optional<char32_t> diacritic_;
  bool composeNext_ = false;
};

}  // namespace renfold::host::terminal
