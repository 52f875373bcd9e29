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

bool ScreenCells::Written(int row, int column) const {
  if (row < 1 || row > size_.rows || column < 1 || column > size_.columns) return false;
  return written_[Index(row, column)] != 0;
}

std::optional<ColumnSpan> ScreenCells::WrittenSpan(int row) const {
  if (row < 1 || row > size_.rows) return std::nullopt;
  const auto begin = written_.begin() + static_cast<std::ptrdiff_t>(Index(row, 1));
  const auto end = begin + size_.columns;
  constexpr std::uint8_t kWritten = 1;
  const auto first = std::find(begin, end, kWritten);
  if (first == end) return std::nullopt;
  const auto last =
      std::find(std::make_reverse_iterator(end), std::make_reverse_iterator(first), kWritten);
  return ColumnSpan{static_cast<int>(first - begin) + 1, static_cast<int>(last.base() - begin)};
}

std::optional<int> ScreenCells::UsedFrom(int row) const {
  if (row < 1 || row > size_.rows) return std::nullopt;
  const int from = usedFrom_[static_cast<std::size_t>(row - 1)];
  if (from == 0) return std::nullopt;
  return from;
}

void ScreenCells::Use(CellPos at) {
  if (at.row < 1 || at.row > size_.rows || size_.columns < 1) return;
  int& from = usedFrom_[static_cast<std::size_t>(at.row - 1)];
  const int column = std::clamp(at.column, 1, size_.columns);
  from = from == 0 ? column : std::min(from, column);
}

void ScreenCells::Reset(ScreenSize size) {
  size_ = {std::clamp(size.columns, 0, kLargest.columns), std::clamp(size.rows, 0, kLargest.rows)};
  const auto count = static_cast<std::size_t>(size_.columns) * static_cast<std::size_t>(size_.rows);
  cells_.assign(count, Cell{});
  written_.assign(count, 0);
  usedFrom_.assign(static_cast<std::size_t>(size_.rows), 0);
}

void ScreenCells::WriteAll() {
  written_.assign(written_.size(), 1);
  usedFrom_.assign(usedFrom_.size(), 1);
}

void ScreenCells::Write(CellPos at, std::string_view characters, std::uint8_t attribute) {
  if (at.row < 1 || at.row > size_.rows) return;
  if (!characters.empty() && at.column <= size_.columns) Use(at);
  int column = at.column;
  for (char c : characters) {
    if (column > size_.columns) break;
    if (column >= 1) {
      cells_[Index(at.row, column)] = {static_cast<std::uint8_t>(c), attribute};
      written_[Index(at.row, column)] = 1;
    }
    ++column;
  }
}

void ScreenCells::ScrollUp(int top, int bottom, std::uint8_t attribute) {
  top = std::max(top, 1);
  bottom = std::min(bottom, size_.rows);
  if (top > bottom) return;
  const auto offset = [this](int row) { return static_cast<std::ptrdiff_t>(Index(row, 1)); };
  std::copy(cells_.begin() + offset(top + 1), cells_.begin() + offset(bottom + 1),
            cells_.begin() + offset(top));
  std::fill(cells_.begin() + offset(bottom), cells_.begin() + offset(bottom + 1),
            Cell{' ', attribute});
  std::copy(written_.begin() + offset(top + 1), written_.begin() + offset(bottom + 1),
            written_.begin() + offset(top));
  std::fill(written_.begin() + offset(bottom), written_.begin() + offset(bottom + 1), 1);
  const auto used = usedFrom_.begin();
  std::copy(used + top, used + bottom, used + (top - 1));
  usedFrom_[static_cast<std::size_t>(bottom - 1)] = 1;
}

}  // namespace renfold::host::terminal
