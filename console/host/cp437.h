#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace renfold::host {

// The screen symbol of a code page 437 byte as a Unicode code point. Bytes 1-31 and 127 have their
// PC symbols (smiley, heart, ...); 0 and 255 show as blanks.
char32_t Cp437Glyph(std::uint8_t byte);

// The code page 437 byte for a Unicode code point: ASCII stands for itself (control codes
// included), every other character by its PC symbol; nothing when code page 437 has no such byte.
std::optional<std::uint8_t> UnicodeToCp437(char32_t codePoint);

// Converts UTF-8 text to code page 437; characters without a code page 437 byte and malformed
// sequences are left out.
std::string Utf8ToCp437(std::string_view utf8);

// Converts code page 437 bytes to UTF-8 (by Cp437ToUnicode, the character itself rather than the
// screen symbol for 1-31 and 127).
std::string Cp437ToUtf8(std::string_view cp437);

// The character a code page 437 byte stands for: ASCII for 0-127, the PC character above.
char32_t Cp437ToUnicode(std::uint8_t byte);

// Converts UTF-8 text to code page 437 only when it is well-formed and every character is one
// that Cp437ToUnicode gives (so that Cp437ToUtf8 gives the same text back); nothing otherwise.
std::optional<std::string> Utf8ToCp437Exact(std::string_view utf8);

// True when Utf8ToCp437Exact(utf8) with a-z upper-cased equals `upper`; allocates nothing and
// stops at the first difference.
bool Utf8MatchesUpperCp437(std::string_view utf8, std::string_view upper);

}  // namespace renfold::host
