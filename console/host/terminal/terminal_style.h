#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "console/host/high_byte_characters.h"

namespace renfold::host::terminal {

// What the terminal is told to expect: how colours and characters are sent.
struct TerminalTraits {
  bool trueColour = false;  // 24-bit SGR colours with the PC palette, else 16-colour SGR
  bool utf8 = false;        // code page 437 symbols in UTF-8, else printable ASCII and '?'
  // Without UTF-8, where the terminal takes a single-byte character set: the byte of each code
  // page 437 symbol in it, 0 where it has none ('?' is shown then).
  std::optional<std::array<std::uint8_t, 256>> singleByteGlyphs = std::nullopt;
};

// The bytes of the code page 437 symbols in a single-byte character set (its printable ASCII and
// the characters beyond it), 0 for a symbol it lacks.
std::array<std::uint8_t, 256> SingleByteGlyphs(const HighByteCharacters& characters);

// COLORTERM announces 24-bit colour.
bool ColourTermIsTrueColour(const char* colorterm);

// Appends the SGR sequence that selects an attribute byte's colours and blink, from a reset.
void AppendSgr(std::string& out, std::uint8_t attribute, bool trueColour);

// Appends how a code page 437 byte is shown.
void AppendGlyph(std::string& out, std::uint8_t byte, bool utf8);
void AppendGlyph(std::string& out, std::uint8_t byte, const TerminalTraits& traits);

}  // namespace renfold::host::terminal
