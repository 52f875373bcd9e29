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
  // The terminal has 8 colours only: a light foreground is bold on the dark one (as always on the
  // Linux console).
  bool eightColours = false;
  bool utf8 = false;  // code page 437 symbols in UTF-8, else printable ASCII and '?'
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

// The number of colours in the terminal's terminfo entry decides how colours are sent: only on
// an emulator whose environment says nothing of its colours (COLORTERM unset or empty).
bool AsksTerminfoColours(const TerminalEnvironment& environment, TerminalKind kind);
// 8 colours only where the terminfo entry is asked and says exactly 8 (Eterm, TERM=xterm,
// TERM=screen); an entry that is not found or says nothing leaves the 16 colours.
bool ChooseEightColours(const TerminalEnvironment& environment, TerminalKind kind,
                        std::optional<int> terminfoColours);

// How attribute bytes become SGR colours.
enum class ColourForm : std::uint8_t {
  Sixteen,       // 30-37 and 90-97 foregrounds, 40-47 backgrounds
  BoldForLight,  // 30-37 foregrounds, a light one bold (SGR 1), 40-47 backgrounds
  TrueColour,    // 24-bit colours with the PC palette
};
// 24-bit colour where chosen; a light foreground as bold on the Linux console and on a terminal
// of 8 colours (the console shows exactly the attribute byte so); else the 16 colours.
ColourForm ColourFormOf(const TerminalTraits& traits);

// Appends the SGR sequence that selects an attribute byte's colours and blink, from a reset.
void AppendSgr(std::string& out, std::uint8_t attribute, ColourForm form);
inline void AppendSgr(std::string& out, std::uint8_t attribute, const TerminalTraits& traits) {
  AppendSgr(out, attribute, ColourFormOf(traits));
}

// Appends a PC palette colour (0-15) as #rrggbb.
void AppendPaletteHex(std::string& out, int colour);

// Appends how a code page 437 byte is shown.
void AppendGlyph(std::string& out, std::uint8_t byte, bool utf8);
void AppendGlyph(std::string& out, std::uint8_t byte, const TerminalTraits& traits);

}  // namespace renfold::host::terminal
