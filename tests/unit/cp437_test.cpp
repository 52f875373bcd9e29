#include "console/host/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/unit/bytes.h"

namespace renfold::host {
namespace {

using test::Bytes;

TEST(Cp437Table, EveryByteHasItsOwnCharacterAndComesBack) {
  std::set<char32_t> seen;
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t character = Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    EXPECT_TRUE(seen.insert(character).second) << "byte " << byte;
    EXPECT_EQ(UnicodeToCp437(character), byte) << "byte " << byte;
  }
}

TEST(Cp437Table, ScreenSymbolsOfTheControlCodesComeBackToTheirBytes) {
  for (int byte = 1; byte < 32; ++byte) {
    EXPECT_EQ(UnicodeToCp437(Cp437Glyph(static_cast<std::uint8_t>(byte))), byte) << byte;
  }
  EXPECT_EQ(UnicodeToCp437(Cp437Glyph(127)), 127);
  for (int byte = 32; byte < 255; ++byte) {
    if (byte == 127) continue;
    EXPECT_EQ(Cp437Glyph(static_cast<std::uint8_t>(byte)),
              Cp437ToUnicode(static_cast<std::uint8_t>(byte)))
        << byte;
  }
}

TEST(Cp437Table, KnownCharacters) {
  struct Case {
    std::uint8_t byte;
    char32_t character;
  };
  const Case cases[] = {{'A', U'A'},       {0x80, U'\u00C7'}, {0x9B, U'\u00A2'}, {0xB0, U'\u2591'},
                        {0xC4, U'\u2500'}, {0xC9, U'\u2554'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'},
                        {0xE3, U'\u03C0'}, {0xF8, U'\u00B0'}, {0xFB, U'\u221A'}, {0xFF, U'\u00A0'}};
  for (const Case& c : cases) EXPECT_EQ(Cp437ToUnicode(c.byte), c.character) << int{c.byte};
}

TEST(Cp437Table, GlyphsOfTheSpecialBytes) {
  EXPECT_EQ(Cp437Glyph(0), U' ');
  EXPECT_EQ(Cp437Glyph(1), U'\u263A');
  EXPECT_EQ(Cp437Glyph(127), U'\u2302');
  EXPECT_EQ(Cp437Glyph(255), U' ');
  EXPECT_EQ(Cp437ToUnicode(1), U'\x01');  // the character itself, not its symbol
}

TEST(Cp437Table, CharactersOutsideTheCodePageHaveNoByte) {
  for (char32_t c : {U'\u20AC', U'\u00C0', U'\u4E2D', U'\U0001F600', U'\uFFFD'}) {
    EXPECT_FALSE(UnicodeToCp437(c).has_value()) << static_cast<unsigned>(c);
  }
}

TEST(Utf8Conversion, RoundTripOfAllBytes) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
  EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(all)), all);
}

TEST(Utf8Conversion, MalformedAndForeignInputIsLeftOut) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string cp437;
  };
  const Case cases[] = {
      {"plain ascii", "C:\\GAMES", "C:\\GAMES"},
      {"two-byte character", Bytes({'a', 0xC3, 0xA9, 'b'}), Bytes({'a', 0x82, 'b'})},
      {"three-byte character", Bytes({0xE2, 0x94, 0x80}), Bytes({0xC4})},
      {"no code page byte", Bytes({'a', 0xE2, 0x82, 0xAC, 'b'}), "ab"},
      {"four-byte character", Bytes({'a', 0xF0, 0x9F, 0x98, 0x80, 'b'}), "ab"},
      {"stray continuation byte", Bytes({'a', 0x80, 'b'}), "ab"},
      {"cut sequence at the end", Bytes({'a', 0xE2, 0x94}), "a"},
      {"lead byte before ascii", Bytes({0xC3, 'A', 'B'}), "AB"},
      {"lead byte before a lead byte", Bytes({0xE2, 0xC3, 0xA9}), Bytes({0x82})},
      {"invalid lead bytes", Bytes({0xF8, 'x', 0xFF, 'y', 0xFE}), "xy"},
      {"surrogate", Bytes({0xED, 0xA0, 0x80, 'z'}), "z"},
      {"beyond unicode", Bytes({0xF4, 0x90, 0x80, 0x80, 'z'}), "z"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToCp437(c.utf8), c.cp437) << c.name;
}

// Overlong forms are malformed: a path separator or a letter must not be smuggled in by them.
TEST(Utf8Conversion, OverlongFormsAreLeftOut) {
  EXPECT_EQ(Utf8ToCp437(Bytes({'a', 0xC1, 0x9C, 'b'})), "ab");        // '\' in two bytes
  EXPECT_EQ(Utf8ToCp437(Bytes({'a', 0xC0, 0xAF, 'b'})), "ab");        // '/' in two bytes
  EXPECT_EQ(Utf8ToCp437(Bytes({0xE0, 0x81, 0x81})), "");              // 'A' in three bytes
  EXPECT_EQ(Utf8ToCp437(Bytes({0xE0, 0x83, 0xA9})), "");              // U+00E9 in three bytes
  EXPECT_EQ(Utf8ToCp437(Bytes({0xF0, 0x80, 0x81, 0x81, 'q'})), "q");  // 'A' in four bytes
}

}  // namespace
}  // namespace renfold::host
