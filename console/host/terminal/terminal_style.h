#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "console/host/high_byte_characters.h"

namespace renfold::host::terminal {

// Which family of control sequences the terminal understands.
enum class TerminalKind : std::uint8_t {
  Emulator,      // a terminal emulator of the xterm family: DECSCUSR cursor shapes, OSC colours
  LinuxConsole,  // the Linux virtual console: its own cursor shapes, 16 colours, no OSC colours
};

// What the terminal is told to expect: how colours, characters and the cursor are sent.
struct TerminalTraits {
  bool trueColour = false;  // 24-bit SGR colours with the PC palette, else 16-colour SGR
  bool utf8 = false;        // code page 437 symbols in UTF-8, else printable ASCII and '?'
  TerminalKind kind = TerminalKind::Emulator;
  // Without UTF-8, where the terminal takes a single-byte character set: the byte of each code
  // page 437 symbol in it, 0 where it has none ('?' is shown then).
  std::optional<std::array<std::uint8_t, 256>> singleByteGlyphs = std::nullopt;
};

// The bytes of the code page 437 symbols in a single-byte character set (its printable ASCII and
// the characters beyond it), 0 for a symbol it lacks.
std::array<std::uint8_t, 256> SingleByteGlyphs(const HighByteCharacters& characters);

// The environment variables that tell about the terminal; nullptr where one is not set.
struct TerminalEnvironment {
  const char* colorterm = nullptr;
  const char* term = nullptr;
  const char* sty = nullptr;   // set by GNU screen in its windows
  const char* tmux = nullptr;  // set by tmux in its panes
};

// TERM names the Linux console.
TerminalKind KindFromTerm(const char* term);

// The program runs inside GNU screen: STY is set, or TERM is screen's own without tmux (whose
// default TERM is screen too).
bool InsideGnuScreen(const TerminalEnvironment& environment);

// 24-bit colour where COLORTERM announces it (truecolor, 24bit), except inside GNU screen, which
// passes COLORTERM on but drops 24-bit colour sequences, and on the Linux console.
bool ChooseTrueColour(const TerminalEnvironment& environment, TerminalKind kind);

// Appends the SGR sequence that selects an attribute byte's colours and blink, from a reset.
// On the Linux console a light foreground is bold (SGR 1) on the dark one, which the console
// shows as that attribute byte exactly.
void AppendSgr(std::string& out, std::uint8_t attribute, bool trueColour,
               TerminalKind kind = TerminalKind::Emulator);

// Appends a PC palette colour (0-15) as #rrggbb.
void AppendPaletteHex(std::string& out, int colour);

// Appends how a code page 437 byte is shown.
void AppendGlyph(std::string& out, std::uint8_t byte, bool utf8);
void AppendGlyph(std::string& out, std::uint8_t byte, const TerminalTraits& traits);

}  // namespace renfold::host::terminal
