#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace renfold::test {

// Length of the longest prefix of bytes that does not end inside a UTF-8 sequence: the rest
// is an incomplete tail to be held back until more bytes arrive.
std::size_t CompleteUtf8Prefix(std::string_view bytes);

// Appends the UTF-8 encoding of one code point.
void AppendUtf8(std::string& out, std::uint32_t codePoint);

// Splits UTF-8 text into code points (an invalid byte stands for itself).
std::u32string DecodeUtf8(std::string_view text);

}  // namespace renfold::test
