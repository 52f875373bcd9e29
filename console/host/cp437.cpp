#include "console/host/cp437.h"

#include <array>
#include <cstddef>

#include "console/host/ascii.h"
#include "console/host/utf8.h"

namespace renfold::host {
namespace {

// Symbols shown for the control codes 0-31.
constexpr std::array<char32_t, 32> kLowSymbols = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC'};

// Characters of the bytes 128-255.
constexpr std::array<char32_t, 128> kHigh = {
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0'};

}  // namespace

char32_t Cp437Glyph(std::uint8_t byte) {
  if (byte < 32) return kLowSymbols[byte];
  if (byte == 127) return U'\u2302';
  if (byte == 255) return U' ';
  return Cp437ToUnicode(byte);
}

char32_t Cp437ToUnicode(std::uint8_t byte) {
  if (byte < 128) return byte;
  return kHigh[byte - 128];
}

std::optional<std::uint8_t> UnicodeToCp437(char32_t codePoint) {
  if (codePoint < 128) return static_cast<std::uint8_t>(codePoint);
  for (std::size_t i = 0; i < kHigh.size(); ++i) {
    if (kHigh[i] == codePoint) return static_cast<std::uint8_t>(128 + i);
  }
  for (std::size_t i = 1; i < kLowSymbols.size(); ++i) {
    if (kLowSymbols[i] == codePoint) return static_cast<std::uint8_t>(i);
  }
  if (codePoint == U'\u2302') return 127;
  return std::nullopt;
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  for (char c : cp437) AppendUtf8(out, Cp437ToUnicode(static_cast<std::uint8_t>(c)));
  return out;
}

}  // namespace renfold::host

namespace renfold::host {
namespace {

std::optional<std::uint8_t> CharacterToCp437(char32_t cp) {
  if (cp < 128) return static_cast<std::uint8_t>(cp);
  for (std::size_t i = 0; i < kHigh.size(); ++i) {
    if (kHigh[i] == cp) return static_cast<std::uint8_t>(128 + i);
  }
  return std::nullopt;
}

// Calls onCharacter for each well-formed character of the text; false when the text is not
// well-formed throughout (the malformed parts are passed over).
template <typename OnCharacter>
bool EachCharacter(std::string_view utf8, OnCharacter onCharacter) {
  Utf8Decoder decoder;
  bool wellFormed = true;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const Utf8Step step = decoder.Feed(static_cast<std::uint8_t>(utf8[i]));
    if (step.kind != Utf8Step::Kind::Broken) ++i;
    if (step.kind == Utf8Step::Kind::Character) {
      onCharacter(step.codePoint);
    } else if (step.kind != Utf8Step::Kind::More) {
      wellFormed = false;
    }
  }
  return wellFormed && !decoder.InCharacter();
}

}  // namespace

std::string Utf8ToCp437(std::string_view utf8) {
  std::string out;
  EachCharacter(utf8, [&out](char32_t cp) {
    if (auto byte = UnicodeToCp437(cp)) out.push_back(static_cast<char>(*byte));
  });
  return out;
}

std::optional<std::string> Utf8ToCp437Exact(std::string_view utf8) {
  std::string out;
  bool representable = true;
  const bool wellFormed = EachCharacter(utf8, [&](char32_t cp) {
    const auto byte = CharacterToCp437(cp);
    if (byte) out.push_back(static_cast<char>(*byte));
    representable = representable && byte.has_value();
  });
  if (!wellFormed || !representable) return std::nullopt;
  return out;
}

bool Utf8MatchesUpperCp437(std::string_view utf8, std::string_view upper) {
  // A code page 437 character takes one to three bytes in UTF-8.
  if (utf8.size() < upper.size() || utf8.size() > 3 * upper.size()) return false;
  std::size_t i = 0;
  for (const char wanted : upper) {
    if (i == utf8.size()) return false;
    std::uint8_t byte = static_cast<std::uint8_t>(utf8[i++]);
    if (byte >= 0x80) {  // ASCII stands for itself: no decoding, no table
      Utf8Decoder decoder;
      Utf8Step step = decoder.Feed(byte);
      while (step.kind == Utf8Step::Kind::More && i < utf8.size()) {
        step = decoder.Feed(static_cast<std::uint8_t>(utf8[i++]));
      }
      if (step.kind != Utf8Step::Kind::Character) return false;
      const auto mapped = CharacterToCp437(step.codePoint);
      if (!mapped) return false;
      byte = *mapped;
    }
    byte = static_cast<std::uint8_t>(AsciiUpper(static_cast<char>(byte)));
    if (byte != static_cast<std::uint8_t>(wanted)) return false;
  }
  return i == utf8.size();
}

}  // namespace renfold::host
