#pragma once

#include <cstdint>
#include <string>

namespace renfold::host::terminal {

// What the terminal is told to expect: how colours and characters are sent.
struct TerminalTraits {
  bool trueColour = false;  // 24-bit SGR colours with the PC palette, else 16-colour SGR
  bool utf8 = false;        // code page 437 symbols in UTF-8, else printable ASCII and '?'
};

// COLORTERM announces 24-bit colour.
bool ColourTermIsTrueColour(const char* colorterm);

// Appends the SGR sequence that selects an attribute byte's colours and blink, from a reset.
void AppendSgr(std::string& out, std::uint8_t attribute, bool trueColour);

// Appends how a code page 437 byte is shown.
void AppendGlyph(std::string& out, std::uint8_t byte, bool utf8);

}  // namespace renfold::host::terminal
