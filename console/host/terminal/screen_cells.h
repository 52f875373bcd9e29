#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/host/video.h"

namespace renfold::host::terminal {

// One character cell: a code page 437 byte and its attribute byte.
struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 7;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The program's copy of the text screen. Rows and columns count from 1; writes outside the
// screen are dropped.
class ScreenCells {
 public:
  explicit ScreenCells(ScreenSize size);

  ScreenSize Size() const { return size_; }
  const Cell& At(int row, int column) const;
  // The characters of a row, as code page 437 bytes.
  std::string RowText(int row) const;
  // The program has put something on this row (written it, scrolled into it, or cleared the
  // whole screen); the other rows still show what was there before the program, unknown to it.
  bool RowInUse(int row) const;

  // A new screen of this size, all blanks in light grey on black, no row in use.
  void Reset(ScreenSize size);
  // Every row is the program's (after it cleared the screen).
  void UseAllRows();
  // Stores characters from `at` rightwards; what lies beyond the right edge is dropped.
  void Write(CellPos at, std::string_view characters, std::uint8_t attribute);
  // Rows top+1..bottom move up by one; row bottom becomes blanks in the attribute.
  void ScrollUp(int top, int bottom, std::uint8_t attribute);

 private:
  std::size_t Index(int row, int column) const;

  ScreenSize size_;
  std::vector<Cell> cells_;
  std::vector<bool> rowsInUse_;
};

}  // namespace renfold::host::terminal
