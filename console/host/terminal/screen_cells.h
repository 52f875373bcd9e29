#pragma once

#include <cstdint>
#include <optional>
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

// Columns first..last of one row, counted from 1.
struct ColumnSpan {
  int first = 1;
  int last = 1;
  friend bool operator==(const ColumnSpan&, const ColumnSpan&) = default;
};

// The program's copy of the text screen. Rows and columns count from 1; writes outside the
// screen are dropped. Each cell also records whether the program has written it: a cell it never
// wrote still shows what the terminal had there before the program (the shell's text, the
// terminal's own colours), unknown to it. And each row records from which column on it is the
// program's: from the first cell it wrote there or the first its output position stood on (an
// empty line the output passed is the program's too).
class ScreenCells {
 public:
  // The largest text screen of a PC: no copy is kept of cells the program can never write, however
  // large the terminal says it is.
  static constexpr ScreenSize kLargest{80, 50};

  // A screen of this size (within kLargest), all blanks in light grey on black, none written.
  explicit ScreenCells(ScreenSize size);

  ScreenSize Size() const { return size_; }
  const Cell& At(int row, int column) const;
  // The characters of a row, as code page 437 bytes.
  std::string RowText(int row) const;
  // The program has written this cell, scrolled it or cleared the whole screen; false outside
  // the screen.
  bool Written(int row, int column) const;
  // From the first to the last cell of the row the program has written; nothing for a row it has
  // never written on.
  std::optional<ColumnSpan> WrittenSpan(int row) const;
  // The first column of the row that the program has used; nothing for a row it never used.
  std::optional<int> UsedFrom(int row) const;
  bool RowInUse(int row) const { return UsedFrom(row).has_value(); }

  // A new screen of this size (within kLargest), all blanks in light grey on black, none written.
  void Reset(ScreenSize size);
  // Every cell is the program's (after it cleared the screen).
  void WriteAll();
  // The output position stands here: the row is the program's from this column on.
  void Use(CellPos at);
  // Stores characters from `at` rightwards; what lies beyond the right edge is dropped.
  void Write(CellPos at, std::string_view characters, std::uint8_t attribute);
  // Rows top+1..bottom move up by one; row bottom becomes blanks in the attribute, written by the
  // program.
  void ScrollUp(int top, int bottom, std::uint8_t attribute);

 private:
  std::size_t Index(int row, int column) const;

  ScreenSize size_;
  std::vector<Cell> cells_;
  // Per cell, 1 when written: bytes rather than bits, so that a scroll moves them in one copy.
  std::vector<std::uint8_t> written_;
  std::vector<int> usedFrom_;  // per row; 0: not used
};

}  // namespace renfold::host::terminal
