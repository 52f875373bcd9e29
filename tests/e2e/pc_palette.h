#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "pty_terminal.h"

namespace renfold::test {

// How the program is expected to show PC colours: 16-colour SGR, 24-bit colour when COLORTERM
// says the terminal has it, or 8 colours with the light ones bold (the terminfo entry says 8).
enum class ColourMode { Ansi16, TrueColour, EightColours };

// A PC colour number 0-15, or kPlain for text written without colour (terminal default).
inline constexpr int kPlain = -1;

// The cell colour (foreground or background) the terminal holds for a PC colour number.
CellColour CellColourFor(ColourMode mode, int pcColour);
// Whether a foreground of that PC colour number is shown bold.
bool BoldFor(ColourMode mode, int pcColour);

// The environment for the mode: the default one, with COLORTERM=truecolor for 24-bit colour.
std::vector<std::string> EnvironmentFor(ColourMode mode);

std::string ModeName(ColourMode mode);
inline void PrintTo(ColourMode mode, std::ostream* out) {
  *out << ModeName(mode);
}

}  // namespace renfold::test
