#pragma once

// Expected terminal bytes for the tests of the terminal screen and the terminal video.
#include <cstdint>
#include <string>

#include "console/host/terminal/terminal_style.h"

namespace renfold::test {

// The cursor placement (CUP) to a row and column from 1.
inline std::string Cup(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// The SGR sequence that selects an attribute byte.
inline std::string Sgr(std::uint8_t attribute, bool trueColour = false) {
  std::string out;
  host::terminal::AppendSgr(
      out, attribute,
      trueColour ? host::terminal::ColourForm::TrueColour : host::terminal::ColourForm::Sixteen);
  return out;
}

}  // namespace renfold::test
