#pragma once

#include <cstdint>
#include <string_view>

namespace renfold::host {

struct ScreenSize {
  int columns = 80;
  int rows = 25;
  friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

// A cell position, counted from 1 (row 1 at the top, column 1 at the left).
struct CellPos {
  int row = 1;
  int column = 1;
  friend bool operator==(const CellPos&, const CellPos&) = default;
};

enum class CursorShape {
  Underline,  // overwrite mode: the bottom scan line of the cell
  HalfBlock,  // insert mode: the lower half of the cell
};

// The character-cell text screen: character bytes (code page 437) with attribute bytes
// (bits 0-3 foreground, 4-6 background, 7 blink).
class Video {
 public:
  virtual ~Video() = default;

  // The display's size when the program started.
  virtual ScreenSize StartSize() = 0;
  // Where the cursor stood when the program started; the bottom row when that is unknown.
  virtual CellPos StartCursor() = 0;
  // Switches to a text mode of this size; clears the whole screen.
  virtual void SetTextMode(ScreenSize size) = 0;
  // Writes characters into consecutive cells of one row, all with the same attribute. Cells that
  // lie beyond the display are not drawn.
  virtual void WriteCells(CellPos at, std::string_view characters, std::uint8_t attribute) = 0;
  // Moves rows top+1..bottom up by one over the full width; row bottom becomes blanks in
  // the attribute.
  virtual void ScrollUp(int top, int bottom, std::uint8_t attribute) = 0;
  virtual void PlaceCursor(CellPos at) = 0;
  virtual void ShowCursor(CursorShape shape) = 0;
  virtual void HideCursor() = 0;
  virtual void Beep() = 0;
  // Sends everything buffered to the display.
  virtual void Flush() = 0;
  // Flushes and puts the display into its plain state (default colours, whole-screen scrolling,
  // wrapping) so that plain output on standard output lands where the cursor stands.
  virtual void BeginPlainOutput() = 0;
  // End of the run: the cursor is shown again in its start shape where it stands, and every mode
  // the program changed is given back. Nothing on the screen changes.
  virtual void Restore() = 0;
};

}  // namespace renfold::host
