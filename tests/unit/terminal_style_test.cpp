#include "console/host/terminal/terminal_style.h"

#include <gtest/gtest.h>

#include <optional>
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

// The colour choice from the environment: COLORTERM announces 24-bit colour, GNU screen drops
// it (STY set, or TERM screen* outside tmux), the Linux console has 16 colours.
TEST(TerminalTraits, TrueColourOnlyWhereAnnouncedAndShown) {
  struct Case {
    const char* colorterm;
    const char* term;
    const char* sty;
    const char* tmux;
    TerminalKind kind;
    bool trueColour;
  };
  constexpr auto kEmulator = TerminalKind::Emulator;
  const Case cases[] = {
      {"truecolor", "xterm-kitty", nullptr, nullptr, kEmulator, true},
      {"24bit", "xterm-256color", nullptr, nullptr, kEmulator, true},
      {nullptr, "xterm-256color", nullptr, nullptr, kEmulator, false},
      {"", "xterm", nullptr, nullptr, kEmulator, false},
      {"yes", "xterm", nullptr, nullptr, kEmulator, false},
      {"256color", "xterm", nullptr, nullptr, kEmulator, false},
      // GNU screen started in kitty: the variable passes, the colours do not.
      {"truecolor", "screen", "1234.pts-0.host", nullptr, kEmulator, false},
      {"truecolor", "screen.xterm-256color", nullptr, nullptr, kEmulator, false},
      {"truecolor", "xterm-256color", "1234.pts-0.host", nullptr, kEmulator, false},
      // tmux with its default TERM, outside GNU screen, passes 24-bit colour on.
      {"truecolor", "screen-256color", nullptr, "/tmp/tmux-0/default,1,0", kEmulator, true},
      {"truecolor", "tmux-256color", nullptr, "/tmp/tmux-0/default,1,0", kEmulator, true},
      {"truecolor", "screen", "", nullptr, kEmulator, false},
      {"truecolor", "xterm", "", nullptr, kEmulator, true},  // an empty STY is no session
      {"truecolor", "linux", nullptr, nullptr, TerminalKind::LinuxConsole, false},
  };
  for (const Case& c : cases) {
    const TerminalEnvironment environment{c.colorterm, c.term, c.sty, c.tmux};
    EXPECT_EQ(ChooseTrueColour(environment, c.kind), c.trueColour)
        << "COLORTERM=" << (c.colorterm ? c.colorterm : "(unset)")
        << " TERM=" << (c.term ? c.term : "(unset)") << " STY=" << (c.sty ? c.sty : "(unset)")
        << " TMUX=" << (c.tmux ? c.tmux : "(unset)");
  }
}

// 8 colours only where the environment says nothing of colours and the terminfo entry says 8.
TEST(TerminalTraits, EightColoursWhereTerminfoSaysEightAndColortermNothing) {
  struct Case {
    const char* colorterm;
    TerminalKind kind;
    std::optional<int> terminfoColours;
    bool asked;
    bool eight;
  };
  constexpr auto kEmulator = TerminalKind::Emulator;
  const Case cases[] = {
      {nullptr, kEmulator, 8, true, true},
      {"", kEmulator, 8, true, true},
      {nullptr, kEmulator, 256, true, false},
      {nullptr, kEmulator, 16, true, false},
      {nullptr, kEmulator, 0, true, false},
      {nullptr, kEmulator, std::nullopt, true, false},  // no entry found
      {"truecolor", kEmulator, 8, false, false},
      {"rxvt-xpm", kEmulator, 8, false, false},
      {nullptr, TerminalKind::LinuxConsole, 8, false, false},  // bold always, as its own
  };
  for (const Case& c : cases) {
    const TerminalEnvironment environment{.colorterm = c.colorterm, .term = "Eterm"};
    EXPECT_EQ(AsksTerminfoColours(environment, c.kind), c.asked)
        << (c.colorterm ? c.colorterm : "(unset)");
    EXPECT_EQ(ChooseEightColours(environment, c.kind, c.terminfoColours), c.eight)
        << (c.colorterm ? c.colorterm : "(unset)") << " " << c.terminfoColours.value_or(-1);
  }
}

TEST(TerminalTraits, ColourFormOfTheTraits) {
  EXPECT_EQ(ColourFormOf({}), ColourForm::Sixteen);
  EXPECT_EQ(ColourFormOf({.trueColour = true}), ColourForm::TrueColour);
  EXPECT_EQ(ColourFormOf({.eightColours = true}), ColourForm::BoldForLight);
  EXPECT_EQ(ColourFormOf({.kind = TerminalKind::LinuxConsole}), ColourForm::BoldForLight);
}

TEST(TerminalTraits, TermLinuxIsTheLinuxConsole) {
  EXPECT_EQ(KindFromTerm("linux"), TerminalKind::LinuxConsole);
  EXPECT_EQ(KindFromTerm("xterm"), TerminalKind::Emulator);
  EXPECT_EQ(KindFromTerm("linux-16color"), TerminalKind::Emulator);
  EXPECT_EQ(KindFromTerm(nullptr), TerminalKind::Emulator);
}

// The Linux console, and a terminal of 8 colours, show a light foreground as bold on the dark
// colour.
TEST(TerminalSgr, LightColoursAreBoldInTheEightColourForm) {
  const auto sgr = [](std::uint8_t attribute) {
    std::string out;
    AppendSgr(out, attribute, ColourForm::BoldForLight);
    return out;
  };
  EXPECT_EQ(sgr(0x07), "\x1b[0;37;40m");
  EXPECT_EQ(sgr(0x09), "\x1b[0;1;34;40m");    // light blue
  EXPECT_EQ(sgr(0x0E), "\x1b[0;1;33;40m");    // yellow
  EXPECT_EQ(sgr(0x14), "\x1b[0;31;44m");      // red on blue
  EXPECT_EQ(sgr(0x8C), "\x1b[0;1;31;40;5m");  // light red blinking
}

TEST(TerminalPalette, HexColours) {
  const char* expected[16] = {"#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa",
                              "#aa5500", "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff",
                              "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};
  for (int pc = 0; pc < 16; ++pc) {
    std::string out;
    AppendPaletteHex(out, pc);
    EXPECT_EQ(out, expected[pc]) << "PC colour " << pc;
  }
}

}  // namespace
}  // namespace renfold::host::terminal
