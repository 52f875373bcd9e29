#pragma once

#include <array>

namespace renfold::host {

// The characters of a single-byte character set (a Latin-1 locale's, say) beyond ASCII: entry i
// is the Unicode code point of byte 0x80 + i, 0 where that byte is no character.
using HighByteCharacters = std::array<char32_t, 128>;

}  // namespace renfold::host
