#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace renfold::host {

// The two line-end bytes.
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kCarriageReturn = 13;

// Upper-casing as the program does it everywhere: the letters a-z only; every other byte (code
// page 437's accented letters included) stays as it is.
constexpr char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string AsciiUpperCased(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

// The letters A-Z to a-z, nothing else.
constexpr char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace renfold::host
