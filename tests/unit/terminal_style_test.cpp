#include "console/host/terminal/terminal_style.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/unit/terminal_sequences.h"

namespace renfold::host::terminal {
namespace {

using test::Sgr;

// ---------------------------------------------------------------------------------------------
// Attribute bytes to SGR.

TEST(TerminalSgr, SixteenColourForegroundsSwapBlueAndRed) {
  const char* expected[16] = {"30", "34", "32", "36", "31", "35", "33", "37",
                              "90", "94", "92", "96", "91", "95", "93", "97"};
  for (int pc = 0; pc < 16; ++pc) {
    EXPECT_EQ(Sgr(static_cast<std::uint8_t>(pc)), "\x1b[0;" + std::string(expected[pc]) + ";40m")
        << "PC colour " << pc;
  }
}

TEST(TerminalSgr, SixteenColourBackgroundsSwapBlueAndRed) {
  const char* expected[8] = {"40", "44", "42", "46", "41", "45", "43", "47"};
  for (int pc = 0; pc < 8; ++pc) {
    EXPECT_EQ(Sgr(static_cast<std::uint8_t>(pc << 4 | 7)),
              "\x1b[0;37;" + std::string(expected[pc]) + "m")
        << "PC background " << pc;
  }
}

TEST(TerminalSgr, BlinkBitIsSgr5) {
  EXPECT_EQ(Sgr(0x8C), "\x1b[0;91;40;5m");  // light red blinking on black
  EXPECT_EQ(Sgr(0xF0), "\x1b[0;30;47;5m");  // black blinking on light grey
  EXPECT_EQ(Sgr(0x9C), "\x1b[0;91;44;5m");  // light red blinking on blue
  EXPECT_EQ(Sgr(0x8C, true), "\x1b[0;38;2;255;85;85;48;2;0;0;0;5m");
}

TEST(TerminalSgr, TrueColourUsesThePcPalette) {
  const char* rgb[16] = {"0;0;0",     "0;0;170",    "0;170;0",    "0;170;170",
                         "170;0;0",   "170;0;170",  "170;85;0",   "170;170;170",
                         "85;85;85",  "85;85;255",  "85;255;85",  "85;255;255",
                         "255;85;85", "255;85;255", "255;255;85", "255;255;255"};
  for (int pc = 0; pc < 16; ++pc) {
    EXPECT_EQ(Sgr(static_cast<std::uint8_t>(pc), true),
              "\x1b[0;38;2;" + std::string(rgb[pc]) + ";48;2;0;0;0m")
        << "PC colour " << pc;
  }
  for (int pc = 0; pc < 8; ++pc) {
    EXPECT_EQ(Sgr(static_cast<std::uint8_t>(pc << 4 | 15), true),
              "\x1b[0;38;2;255;255;255;48;2;" + std::string(rgb[pc]) + "m")
        << "PC background " << pc;
  }
}

// ---------------------------------------------------------------------------------------------
// Characters.

TEST(TerminalGlyphs, Utf8SymbolsOrPrintableAscii) {
  struct Case {
    std::uint8_t byte;
    const char* utf8;
    const char* ascii;
  };
  const Case cases[] = {
      {'A', "A", "A"},       {' ', " ", " "},       {'~', "~", "~"},       {0, " ", " "},
      {1, "\u263A", "?"},    {7, "\u2022", "?"},    {13, "\u266A", "?"},   {27, "\u2190", "?"},
      {127, "\u2302", "?"},  {0x80, "\u00C7", "?"}, {0xC4, "\u2500", "?"}, {0xE1, "\u00DF", "?"},
      {0xFE, "\u25A0", "?"}, {0xFF, " ", " "},
  };
  for (const Case& c : cases) {
    std::string utf8, ascii;
    AppendGlyph(utf8, c.byte, true);
    AppendGlyph(ascii, c.byte, false);
    EXPECT_EQ(utf8, c.utf8) << "byte " << int{c.byte};
    EXPECT_EQ(ascii, c.ascii) << "byte " << int{c.byte};
  }
}

TEST(TerminalGlyphs, InASingleByteCharacterSetWhereItHasThem) {
  HighByteCharacters latin1{};
  for (std::size_t i = 0; i < latin1.size(); ++i) latin1[i] = static_cast<char32_t>(0x80 + i);
  TerminalTraits traits;
  traits.singleByteGlyphs = SingleByteGlyphs(latin1);
  const std::pair<std::uint8_t, std::string_view> cases[] = {
      {'A', "A"},  {0x82, "\xE9"}, {0x81, "\xFC"}, {0xE1, "\xDF"}, {0xF1, "\xB1"},
      {0xB0, "?"}, {1, "?"},       {0, " "},       {0xFF, " "},    {0x9C, "\xA3"},
  };
  for (const auto& [byte, shown] : cases) {
    std::string out;
    AppendGlyph(out, byte, traits);
    EXPECT_EQ(out, shown) << "byte " << int{byte};
  }
  traits.utf8 = true;  // UTF-8 wins
  std::string out;
  AppendGlyph(out, 0x82, traits);
  EXPECT_EQ(out, "\u00E9");
}

TEST(TerminalTraits, TrueColourOnlyWhenAnnounced) {
  EXPECT_TRUE(ColourTermIsTrueColour("truecolor"));
  EXPECT_TRUE(ColourTermIsTrueColour("24bit"));
  EXPECT_FALSE(ColourTermIsTrueColour(nullptr));
  EXPECT_FALSE(ColourTermIsTrueColour(""));
  EXPECT_FALSE(ColourTermIsTrueColour("yes"));
  EXPECT_FALSE(ColourTermIsTrueColour("256color"));
}

}  // namespace
}  // namespace renfold::host::terminal
