#include "console/host/terminal/screen_cells.h"

#include <algorithm>

namespace renfold::host::terminal {

ScreenCells::ScreenCells(ScreenSize size) {
  Reset(size);
}

std::size_t ScreenCells::Index(int row, int column) const {
  return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(size_.columns) +
         static_cast<std::size_t>(column - 1);
}

const Cell& ScreenCells::At(int row, int column) const {
  return cells_.at(Index(row, column));
}

std::string ScreenCells::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= size_.columns; ++column) {
    text.push_back(static_cast<char>(At(row, column).character));
  }
  return text;
}

bool ScreenCells::RowInUse(int row) const {
  return row >= 1 && row <= size_.rows && rowsInUse_[static_cast<std::size_t>(row - 1)];
}

void ScreenCells::Reset(ScreenSize size) {
  size_ = {std::max(size.columns, 0), std::max(size.rows, 0)};
  cells_.assign(static_cast<std::size_t>(size_.columns) * static_cast<std::size_t>(size_.rows),
                Cell{});
  rowsInUse_.assign(static_cast<std::size_t>(size_.rows), false);
}

void ScreenCells::UseAllRows() {
  rowsInUse_.assign(rowsInUse_.size(), true);
}

void ScreenCells::Write(CellPos at, std::string_view characters, std::uint8_t attribute) {
  if (at.row < 1 || at.row > size_.rows || characters.empty()) return;
  rowsInUse_[static_cast<std::size_t>(at.row - 1)] = true;
  int column = at.column;
  for (char c : characters) {
    if (column > size_.columns) break;
    if (column >= 1) cells_[Index(at.row, column)] = {static_cast<std::uint8_t>(c), attribute};
    ++column;
  }
}

void ScreenCells::ScrollUp(int top, int bottom, std::uint8_t attribute) {
  top = std::max(top, 1);
  bottom = std::min(bottom, size_.rows);
  if (top > bottom) return;
  const auto rowStart = [this](int row) {
    return cells_.begin() + static_cast<std::ptrdiff_t>(Index(row, 1));
  };
  std::copy(rowStart(top + 1), rowStart(bottom + 1), rowStart(top));
  std::fill(rowStart(bottom), rowStart(bottom + 1), Cell{' ', attribute});
  const auto inUse = rowsInUse_.begin();
  std::copy(inUse + top, inUse + bottom, inUse + (top - 1));
  rowsInUse_[static_cast<std::size_t>(bottom - 1)] = true;
}

}  // namespace renfold::host::terminal
