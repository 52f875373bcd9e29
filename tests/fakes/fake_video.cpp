#include "tests/fakes/fake_video.h"

#include <stdexcept>

namespace renfold::fakes {

FakeVideo::FakeVideo(host::ScreenSize startSize, host::CellPos startCursor)
    : cursor(startCursor),
      startSize_(startSize),
      startCursor_(startCursor),
      size_(startSize),
      cells_(static_cast<std::size_t>(startSize.columns * startSize.rows)) {}

void FakeVideo::SetTextMode(host::ScreenSize size) {
  size_ = size;
  cells_.assign(static_cast<std::size_t>(size.columns * size.rows), Cell{});
  ++modeSwitches;
}

void FakeVideo::WriteCells(host::CellPos at, std::string_view characters, std::uint8_t attribute) {
  ++cellWrites;
  if (at.row < 1 || at.row > size_.rows) throw std::out_of_range("row outside the screen");
  int column = at.column;
  for (char c : characters) {
    if (column < 1 || column > size_.columns) throw std::out_of_range("column outside the screen");
    auto& cell = cells_[static_cast<std::size_t>((at.row - 1) * size_.columns + column - 1)];
    cell.character = c;
    cell.attribute = attribute;
    ++column;
  }
  if (onWrite) onWrite();
}

void FakeVideo::ScrollUp(int top, int bottom, std::uint8_t attribute) {
  ++scrolls;
  const auto width = static_cast<std::size_t>(size_.columns);
  for (int row = top; row < bottom; ++row) {
    for (std::size_t c = 0; c < width; ++c) {
      cells_[static_cast<std::size_t>(row - 1) * width + c] =
          cells_[static_cast<std::size_t>(row) * width + c];
    }
  }
  for (std::size_t c = 0; c < width; ++c) {
    cells_[static_cast<std::size_t>(bottom - 1) * width + c] = Cell{' ', attribute};
  }
}

void FakeVideo::ShowCursor(host::CursorShape shape) {
  cursorVisible = true;
  cursorShape = shape;
}

void FakeVideo::Restore() {
  restored = true;
  cursorVisible = true;
}

std::string FakeVideo::Row(int row, bool keepTrailing) const {
  std::string text;
  for (int column = 1; column <= size_.columns; ++column) text += At(row, column).character;
  if (!keepTrailing) text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

const FakeVideo::Cell& FakeVideo::At(int row, int column) const {
  if (row < 1 || row > size_.rows || column < 1 || column > size_.columns) {
    throw std::out_of_range("cell outside the screen");
  }
  return cells_[static_cast<std::size_t>((row - 1) * size_.columns + column - 1)];
}

}  // namespace renfold::fakes
