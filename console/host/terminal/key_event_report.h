#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "console/host/pc_key.h"
#include "console/host/terminal/pc_key_table.h"

namespace renfold::host::terminal {

// Terminals that report key events in full (the kitty keyboard protocol: CSI code ; mods:event ;
// text u) name a key by a number: the Unicode code point of its unshifted character, or a number
// of the protocol's own for keys without one (Num Lock, Pause, the keypad, the modifier keys).
// This turns one such report into what the PC keyboard delivers for it: make and break codes, with
// their E0/E1 prefixes, and the key code that a press puts into the type-ahead. Nothing is decided
// here about what a key does; the keyboard watch and the line editor see the events as the PC's.

enum class KeyAction : std::uint8_t { Press, Repeat, Release };

// The protocol's event-type sub-parameter: 1 (or absent) press, 2 repeat, 3 release.
KeyAction KeyActionOf(int eventType);

// The Shift, Alt and Ctrl bits (modifier::k*) of the protocol's modifier parameter (1 + bits);
// Caps Lock, Num Lock, Super, Hyper and Meta have no part in the PC's shift state.
std::uint8_t ProtocolModifiers(int parameter);

struct KeyReport {
  KeyAction action = KeyAction::Press;
  std::uint8_t modifiers = 0;  // modifier::k* bits
  // The text the key types, as Unicode code points (empty when the terminal sent none).
  std::span<const char32_t> text;
};

// The events for a key named by the protocol's key number ('u' final). False when the number is
// not one a key of the PC keyboard sends (media keys, F13 and beyond): nothing is appended.
bool AppendNumberedKey(std::vector<KeyEvent>& out, int number, const KeyReport& report);

// A character that no key of its own stands for (a diacritic typed alone, a character beyond
// ASCII, a further character of a composed sequence): scan code 0, as the characters entered with
// Alt and the keypad. A character without a code page 437 byte, or one of the code page's
// symbols of the control codes (as keys they would act as Enter, Backspace or Ctrl-C), cannot be
// placed: its event gives no key and beeps.
void AppendCharacter(std::vector<KeyEvent>& out, char32_t codePoint);

// The key code of a character typed on a key: the character with the key's scan code, but code
// page 437's alpha (E0h) with scan code 0, as entered with Alt and the keypad: with a scan code it
// is the enhanced keyboard's marker of an extended key.
PcKey TypedCharacterKey(std::uint8_t character, std::uint8_t scanCode);

// The events for a PC key named otherwise (the letter and '~' forms of cursor and function keys).
void AppendPcKey(std::vector<KeyEvent>& out, PcKeyId key, const KeyReport& report);

// The events of a press of the Pause key in a shift state (modifier::k* bits). The key sends its
// make and break codes at once on the press and nothing on the release: E1 1D 45 E1 9D C5, a
// Ctrl+Num Lock behind the E1 prefix. With Ctrl held it is the Break key: E0 46 E0 C6.
void AppendPauseKey(std::vector<KeyEvent>& out, std::uint8_t modifiers);

// The Break key that a terminal did not report. X turns Pause with Ctrl into the Break key, which
// some terminals (foot) leave out of their reports: only the release of Pause arrives. A release
// of Pause whose press was never reported is therefore a Ctrl+Pause press, with the modifiers
// held at the release or since the last key other than Shift, Ctrl and Alt (a terminal may report
// the modifiers' releases first).
class UnreportedBreak {
 public:
  // The report to decode in place of this one (the same one for every other key).
  KeyReport Adjust(int number, KeyReport report);

 private:
  bool pausePressed_ = false;
  std::uint8_t heldSinceKey_ = 0;
};

}  // namespace renfold::host::terminal
