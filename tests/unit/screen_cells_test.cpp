#include "console/host/terminal/screen_cells.h"

#include <gtest/gtest.h>

#include <optional>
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
  cells.Write({3, 90}, "x", 7);  // beyond the right edge: dropped
  cells.Write({4, 1}, "w", 7);
  cells.Write({5, 1}, "y", 7);
  cells.Write({7, 1}, "z", 7);  // below the screen: dropped
  EXPECT_EQ(RowsInUse(cells), (std::vector<int>{4, 5}));

  // Rows 2..6 move up by one; the new bottom row is blanks of the program's.
  cells.ScrollUp(2, 6, 0x1F);
  EXPECT_EQ(RowsInUse(cells), (std::vector<int>{3, 4, 6}));
  EXPECT_EQ(cells.RowText(4).substr(0, 1), "y");
  EXPECT_EQ(cells.At(6, 1), (Cell{' ', 0x1F}));

  // An empty line the output passed is the program's too.
  cells.Use({2, 1});
  EXPECT_EQ(RowsInUse(cells), (std::vector<int>{2, 3, 4, 6}));
  cells.WriteAll();
  EXPECT_EQ(RowsInUse(cells), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  cells.Reset({40, 25});
  EXPECT_EQ(RowsInUse(cells), std::vector<int>{});
  EXPECT_FALSE(cells.RowInUse(0));
  EXPECT_FALSE(cells.RowInUse(26));
}

// Which cells of a row the program wrote: a redraw draws those as they were and leaves the
// others in the terminal's own colours, as the first drawing did.
TEST(ScreenCells, WrittenCellsAndTheirSpan) {
  ScreenCells cells({80, 4});
  cells.Write({2, 6}, "abc", 0x0A);
  cells.Write({2, 20}, "d", 0x0A);
  cells.Write({3, 78}, "efgh", 0x0E);  // two cells beyond the right edge
  EXPECT_EQ(cells.WrittenSpan(1), std::nullopt);
  EXPECT_EQ(cells.WrittenSpan(2), (ColumnSpan{6, 20}));
  EXPECT_EQ(cells.WrittenSpan(3), (ColumnSpan{78, 80}));
  EXPECT_TRUE(cells.Written(2, 6));
  EXPECT_TRUE(cells.Written(2, 8));
  EXPECT_FALSE(cells.Written(2, 9));
  EXPECT_FALSE(cells.Written(2, 5));
  EXPECT_FALSE(cells.Written(3, 81));  // outside the screen
  EXPECT_FALSE(cells.Written(0, 1));
  EXPECT_FALSE(cells.Written(5, 1));

  // Where each row is the program's from: its first written cell, or a column the output
  // position stood on before it.
  cells.Use({2, 30});
  cells.Use({3, 1});
  cells.Use({4, 200});
  EXPECT_EQ(cells.UsedFrom(1), std::nullopt);
  EXPECT_EQ(cells.UsedFrom(2), 6);
  EXPECT_EQ(cells.UsedFrom(3), 1);
  EXPECT_EQ(cells.UsedFrom(4), 80);
  EXPECT_EQ(cells.WrittenSpan(4), std::nullopt);

  // The flags move with the cells; the new bottom row is written whole.
  cells.ScrollUp(1, 4, 7);
  EXPECT_EQ(cells.WrittenSpan(1), (ColumnSpan{6, 20}));
  EXPECT_FALSE(cells.Written(1, 9));
  EXPECT_EQ(cells.UsedFrom(2), 1);
  EXPECT_EQ(cells.UsedFrom(3), 80);
  EXPECT_EQ(cells.WrittenSpan(3), std::nullopt);
  EXPECT_EQ(cells.WrittenSpan(4), (ColumnSpan{1, 80}));
  EXPECT_EQ(cells.UsedFrom(4), 1);
}

// However large the terminal says it is, the copy is no larger than a PC's screen.
TEST(ScreenCells, NoLargerThanAPcScreen) {
  ScreenCells cells({1000, 600});
  EXPECT_EQ(cells.Size(), (ScreenSize{80, 50}));
  cells.Write({50, 80}, "x", 7);
  EXPECT_EQ(cells.At(50, 80).character, 'x');
  cells.Reset({132, 60});
  EXPECT_EQ(cells.Size(), (ScreenSize{80, 50}));
  cells.Reset({40, 25});
  EXPECT_EQ(cells.Size(), (ScreenSize{40, 25}));
}

}  // namespace
}  // namespace renfold::host::terminal
