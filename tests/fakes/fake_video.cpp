#include "tests/fakes/fake_video.h"

#include <stdexcept>

namespace renfold::test {

FakeVideo::FakeVideo(host::ScreenSize startSize, host::CellPos startCursor)
    : cursor(startCursor), startSize_(startSize), startCursor_(startCursor), cells_(startSize) {}

void FakeVideo::SetTextMode(host::ScreenSize size) {
  cells_.Reset(size);
  ++modeSwitches;
}

void FakeVideo::WriteCells(host::CellPos at, std::string_view characters, std::uint8_t attribute) {
  ++cellWrites;
  const host::ScreenSize size = cells_.Size();
  if (at.row < 1 || at.row > size.rows) throw std::out_of_range("row outside the screen");
  const auto end = at.column + static_cast<int>(characters.size());
  if (!characters.empty() && (at.column < 1 || end - 1 > size.columns)) {
    throw std::out_of_range("column outside the screen");
  }
  cells_.Write(at, characters, attribute);
  if (onWrite) onWrite();
}

void FakeVideo::ScrollUp(int top, int bottom, std::uint8_t attribute) {
  ++scrolls;
  cells_.ScrollUp(top, bottom, attribute);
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
  At(row, 1);  // a row outside the screen throws
  std::string text = cells_.RowText(row);
  if (!keepTrailing) text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

const FakeVideo::Cell& FakeVideo::At(int row, int column) const {
  const host::ScreenSize size = cells_.Size();
  if (row < 1 || row > size.rows || column < 1 || column > size.columns) {
    throw std::out_of_range("cell outside the screen");
  }
  return cells_.At(row, column);
}

}  // namespace renfold::test
