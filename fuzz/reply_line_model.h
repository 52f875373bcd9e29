#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

namespace renfold::fuzz {

// What a key does to the reply line, as the key table of the prompted read says.
enum class Act {
  Character,
  Idle,  // nothing typed for a moment: the read waits
  EndLine,
  Backspace,
  Delete,
  Tab,
  ToggleInsert,
  Left,
  Right,
  Home,
  End,
  WordLeft,
  WordRight,
  DeleteToEnd,
  Erase,
  Nothing,  // acts on nothing, but switches insert mode off
  ToggleFunctionKeys,
  Beep,
  Ignored,
};

// What the control characters do; Ctrl-C (the break) is not typed here.
Act ControlAction(std::uint8_t code);

struct ExtendedKey {
  std::uint8_t scan;
  Act act;
};

// Keys that give no character, as the keyboard service reports them, and what they do.
std::span<const ExtendedKey> ExtendedKeys();

// The reply line as the key table describes it.
struct LineModel {
  static constexpr std::size_t kLimit = 255;
  std::string line;
  std::size_t cursor = 0;
  bool insert = false;
  std::string group;  // typed characters not placed yet
  int beeps = 0;
  bool functionKeys = false;

  // Places characters at the cursor, or beeps when the line would grow too long.
  void Place(const std::string& characters);
  void PlaceGroup() { Place(std::exchange(group, {})); }
  // Acts on a key; false once the line has ended.
  bool Apply(Act act, char character);
};

}  // namespace renfold::fuzz
