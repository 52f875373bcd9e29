#include "console/host/terminal/terminal_style.h"

#include <array>
#include <string_view>

#include "console/host/cp437.h"
#include "console/host/utf8.h"

namespace renfold::host::terminal {
namespace {

struct Rgb {
  int red, green, blue;
};

// The PC's 16-colour text palette.
constexpr std::array<Rgb, 16> kPalette = {{{0, 0, 0},
                                           {0, 0, 170},
                                           {0, 170, 0},
                                           {0, 170, 170},
                                           {170, 0, 0},
                                           {170, 0, 170},
                                           {170, 85, 0},
                                           {170, 170, 170},
                                           {85, 85, 85},
                                           {85, 85, 255},
                                           {85, 255, 85},
                                           {85, 255, 255},
                                           {255, 85, 85},
                                           {255, 85, 255},
                                           {255, 255, 85},
                                           {255, 255, 255}}};

// PC colour numbers have blue in bit 0 and red in bit 2; ANSI numbers the other way round.
constexpr std::array<int, 8> kAnsiIndex = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& out, int value) {
  out += std::to_string(value);
}

void AppendRgb(std::string& out, int selector, const Rgb& colour) {
  out += ';';
  AppendNumber(out, selector);
  out += ";2;";
  AppendNumber(out, colour.red);
  out += ';';
  AppendNumber(out, colour.green);
  out += ';';
  AppendNumber(out, colour.blue);
}

// An environment variable's value; empty when it is not set.
std::string_view Value(const char* variable) {
  return variable != nullptr ? std::string_view(variable) : std::string_view();
}

void AppendHexByte(std::string& out, int value) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  out += kDigits[static_cast<std::size_t>((value >> 4) & 0x0F)];
  out += kDigits[static_cast<std::size_t>(value & 0x0F)];
}

}  // namespace

TerminalKind KindFromTerm(const char* term) {
  return Value(term) == "linux" ? TerminalKind::LinuxConsole : TerminalKind::Emulator;
}

bool InsideGnuScreen(const TerminalEnvironment& environment) {
  if (!Value(environment.sty).empty()) return true;
  return Value(environment.term).starts_with("screen") && environment.tmux == nullptr;
}

bool ChooseTrueColour(const TerminalEnvironment& environment, TerminalKind kind) {
  const std::string_view colorterm = Value(environment.colorterm);
  if (colorterm != "truecolor" && colorterm != "24bit") return false;
  return kind != TerminalKind::LinuxConsole && !InsideGnuScreen(environment);
}

bool AsksTerminfoColours(const TerminalEnvironment& environment, TerminalKind kind) {
  return kind == TerminalKind::Emulator && Value(environment.colorterm).empty();
}

bool ChooseEightColours(const TerminalEnvironment& environment, TerminalKind kind,
                        std::optional<int> terminfoColours) {
  return AsksTerminfoColours(environment, kind) && terminfoColours == 8;
}

ColourForm ColourFormOf(const TerminalTraits& traits) {
  if (traits.trueColour) return ColourForm::TrueColour;
  if (traits.eightColours || traits.kind == TerminalKind::LinuxConsole) {
    return ColourForm::BoldForLight;
  }
  return ColourForm::Sixteen;
}

void AppendSgr(std::string& out, std::uint8_t attribute, ColourForm form) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  out += "\x1b[0";
  if (form == ColourForm::TrueColour) {
    AppendRgb(out, 38, kPalette[foreground]);
    AppendRgb(out, 48, kPalette[background]);
  } else if (form == ColourForm::BoldForLight) {
    // Bold is the intensity bit: the light half of the attribute byte's colours.
    if ((foreground & 8) != 0) out += ";1";
    out += ';';
    AppendNumber(out, 30 + kAnsiIndex[foreground & 7]);
    out += ';';
    AppendNumber(out, 40 + kAnsiIndex[background]);
  } else {
    out += ';';
    AppendNumber(out, ((foreground & 8) != 0 ? 90 : 30) + kAnsiIndex[foreground & 7]);
    out += ';';
    AppendNumber(out, 40 + kAnsiIndex[background]);
  }
  if ((attribute & 0x80) != 0) out += ";5";
  out += 'm';
}

void AppendPaletteHex(std::string& out, int colour) {
  const Rgb& rgb = kPalette[static_cast<std::size_t>(colour & 0x0F)];
  out += '#';
  AppendHexByte(out, rgb.red);
  AppendHexByte(out, rgb.green);
  AppendHexByte(out, rgb.blue);
}

void AppendGlyph(std::string& out, std::uint8_t byte, bool utf8) {
  const char32_t glyph = Cp437Glyph(byte);
  if (utf8) {
    AppendUtf8(out, glyph);
  } else {
    out += (glyph >= 0x20 && glyph < 0x7F) ? static_cast<char>(glyph) : '?';
  }
}

std::array<std::uint8_t, 256> SingleByteGlyphs(const HighByteCharacters& characters) {
  std::array<std::uint8_t, 256> glyphs{};
  for (std::size_t byte = 0; byte < glyphs.size(); ++byte) {
    const char32_t glyph = Cp437Glyph(static_cast<std::uint8_t>(byte));
    if (glyph >= 0x20 && glyph < 0x7F) {
      glyphs[byte] = static_cast<std::uint8_t>(glyph);
      continue;
    }
    for (std::size_t high = 0; high < characters.size(); ++high) {
      if (characters[high] == glyph && glyph >= 0xA0) {
        glyphs[byte] = static_cast<std::uint8_t>(0x80 + high);
        break;
      }
    }
  }
  return glyphs;
}

void AppendGlyph(std::string& out, std::uint8_t byte, const TerminalTraits& traits) {
  if (traits.utf8 || !traits.singleByteGlyphs) {
    AppendGlyph(out, byte, traits.utf8);
    return;
  }
  const std::uint8_t shown = (*traits.singleByteGlyphs)[byte];
  out += shown != 0 ? static_cast<char>(shown) : '?';
}

}  // namespace renfold::host::terminal
