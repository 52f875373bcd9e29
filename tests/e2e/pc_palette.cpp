/*
 * Works out how a terminal cell should look for a PC colour number, from one table. With eight
 * colours a light colour is split: CellColourFor gives its dark twin, BoldFor the bold.
 */
#include "pc_palette.h"

#include <array>

namespace renfold::test {
namespace {

struct PaletteEntry {
  int ansiIndex;  // PC blue (bit 0) and red (bit 2) change places in the ANSI numbering
  int red;
  int green;
  int blue;
};

// The row's position is the PC colour number, so the order must stay.
constexpr std::array<PaletteEntry, 16> kPalette{{
    {0, 0, 0, 0},
    {4, 0, 0, 170},
    {2, 0, 170, 0},
    {6, 0, 170, 170},
    {1, 170, 0, 0},
    {5, 170, 0, 170},
    {3, 170, 85, 0},
    {7, 170, 170, 170},
    {8, 85, 85, 85},
    {12, 85, 85, 255},
    {10, 85, 255, 85},
    {14, 85, 255, 255},
    {9, 255, 85, 85},
    {13, 255, 85, 255},
    {11, 255, 255, 85},
    {15, 255, 255, 255},
}};

}  // namespace

CellColour CellColourFor(ColourMode mode, int pcColour) {
  // Must come first: -1 cast to std::size_t would make at() throw.
  if (pcColour == kPlain) return CellColour::Default();
  const PaletteEntry& entry = kPalette.at(static_cast<std::size_t>(pcColour));
  if (mode == ColourMode::Ansi16) return CellColour::Indexed(entry.ansiIndex);
  if (mode == ColourMode::EightColours) {
    // Dropping bit 3 turns 12 into 4, which is ANSI index 1.
    return CellColour::Indexed(kPalette.at(static_cast<std::size_t>(pcColour & 7)).ansiIndex);
  }
  return CellColour::Rgb(entry.red, entry.green, entry.blue);
}

bool BoldFor(ColourMode mode, int pcColour) {
  // The kPlain test is needed because -1 has bit 3 set too.
  return mode == ColourMode::EightColours && pcColour != kPlain && (pcColour & 8) != 0;
}

std::vector<std::string> EnvironmentFor(ColourMode mode) {
  std::vector<std::string> environment = DefaultEnvironment();
  // Ansi16 and EightColours get the same environment here.
  if (mode == ColourMode::TrueColour) environment.emplace_back("COLORTERM=truecolor");
  return environment;
}

std::string ModeName(ColourMode mode) {
  switch (mode) {
    case ColourMode::Ansi16:
      return "ansi16";
    case ColourMode::TrueColour:
      return "truecolour";
    case ColourMode::EightColours:
      return "eightcolours";
  }
  return "unknown";
}

}  // namespace renfold::test
