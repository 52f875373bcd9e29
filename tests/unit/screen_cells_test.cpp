#include "console/host/terminal/screen_cells.h"

#include <gtest/gtest.h>

#include <vector>

namespace renfold::host::terminal {
namespace {

std::vector<int> RowsInUse(const ScreenCells& cells) {
  std::vector<int> rows;
  for (int row = 1; row <= cells.Size().rows; ++row) {
    if (cells.RowInUse(row)) rows.push_back(row);
  }
  return rows;
}

// The rows the program has put something on, which a redraw draws again; the others still show
// what the terminal had before the program.
TEST(ScreenCells, RowsInUseFollowWritesScrollsAndClears) {
  ScreenCells cells({80, 6});
  EXPECT_EQ(RowsInUse(cells), std::vector<int>{});
  cells.Write({3, 1}, "", 7);    // nothing written
  cells.Write({3, 90}, "x", 7);  // beyond the right edge: the row is still the program's
  cells.Write({5, 1}, "y", 7);
  cells.Write({7, 1}, "z", 7);  // below the screen: dropped
  EXPECT_EQ(RowsInUse(cells), (std::vector<int>{3, 5}));

  // Rows 2..6 move up by one; the new bottom row is blanks of the program's.
  cells.ScrollUp(2, 6, 0x1F);
  EXPECT_EQ(RowsInUse(cells), (std::vector<int>{2, 4, 6}));
  EXPECT_EQ(cells.RowText(4).substr(0, 1), "y");
  EXPECT_EQ(cells.At(6, 1), (Cell{' ', 0x1F}));

  cells.UseAllRows();
  EXPECT_EQ(RowsInUse(cells), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  cells.Reset({40, 25});
  EXPECT_EQ(RowsInUse(cells), std::vector<int>{});
  EXPECT_FALSE(cells.RowInUse(0));
  EXPECT_FALSE(cells.RowInUse(26));
}

}  // namespace
}  // namespace renfold::host::terminal
