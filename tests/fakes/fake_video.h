#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "console/host/terminal/screen_cells.h"
#include "console/host/video.h"

namespace renfold::test {

// An in-memory screen: every cell's character and attribute (the terminal screen's own cell
// copy), the cursor, the beeps. A write or a read outside the screen is a fault of the console
// and throws.
class FakeVideo final : public host::Video {
 public:
  using Cell = host::terminal::Cell;

  explicit FakeVideo(host::ScreenSize startSize = {}, host::CellPos startCursor = {1, 1});

  host::ScreenSize StartSize() override { return startSize_; }
  host::CellPos StartCursor() override { return startCursor_; }
  void SetTextMode(host::ScreenSize size) override;
  void WriteCells(host::CellPos at, std::string_view characters, std::uint8_t attribute) override;
  void ScrollUp(int top, int bottom, std::uint8_t attribute) override;
  void PlaceCursor(host::CellPos at) override { cursor = at; }
  void ShowCursor(host::CursorShape shape) override;
  void HideCursor() override { cursorVisible = false; }
  void Beep() override { ++beeps; }
  void Flush() override { ++flushes; }
  void BeginPlainOutput() override { ++plainOutputs; }
  void Restore() override;

  // The text of a row (1-based), trailing blanks removed unless keepTrailing.
  std::string Row(int row, bool keepTrailing = false) const;
  const Cell& At(int row, int column) const;
  host::ScreenSize Size() const { return cells_.Size(); }

  host::CellPos cursor{1, 1};
  bool cursorVisible = false;
  host::CursorShape cursorShape = host::CursorShape::Underline;
  int beeps = 0;
  int flushes = 0;
  int plainOutputs = 0;
  int modeSwitches = 0;
  int scrolls = 0;
  int cellWrites = 0;  // calls of WriteCells
  bool restored = false;
  // Called after every WriteCells: lets a test act "while a line is printed".
  std::function<void()> onWrite;

 private:
  host::ScreenSize startSize_;
  host::CellPos startCursor_;
  host::terminal::ScreenCells cells_;
};

}  // namespace renfold::test
