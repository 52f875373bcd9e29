#pragma once

#include <cstdint>
#include <string>

namespace renfold::host {

// What the terminal is told to expect: how colours and characters are sent.
struct TerminalTraits {
  bool trueColour = false;  // 24-bit SGR colours with the PC palette, else 16-colour SGR
  bool utf8 = false;        // code page 437 symbols in UTF-8, else printable ASCII and '?'
};

// The locale's codeset is UTF-8: decided by the first of LC_ALL, LC_CTYPE and LANG that is set
// and not empty (nullptr: not set). Decided from the names only, without setlocale.
bool LocaleIsUtf8(const char* lcAll, const char* lcCtype, const char* lang);

// COLORTERM announces 24-bit colour.
bool ColourTermIsTrueColour(const char* colorterm);

// The traits from this process's environment.
TerminalTraits TerminalTraitsFromEnvironment();

// Appends the SGR sequence that selects an attribute byte's colours and blink, from a reset.
void AppendSgr(std::string& out, std::uint8_t attribute, bool trueColour);

// Appends how a code page 437 byte is shown.
void AppendGlyph(std::string& out, std::uint8_t byte, bool utf8);

}  // namespace renfold::host
