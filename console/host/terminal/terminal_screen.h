#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/host/terminal/screen_cells.h"
#include "console/host/terminal/terminal_style.h"
#include "console/host/video.h"

namespace renfold::host::terminal {

// Receives the terminal bytes of one flush, in one piece.
using ByteSink = std::function<void(std::string_view bytes)>;

// The text screen drawn on a terminal, without the terminal itself: keeps the cell copy and turns
// every screen operation into terminal sequences, collected in a buffer that Flush hands to the
// sink in one piece. It tracks what the terminal shows (colours, cursor position, scroll region,
// autowrap, cursor visibility and shape) and sends only what changes. With an empty sink it is
// headless: the cell copy is kept and nothing is sent.
class TerminalScreen {
 public:
  // terminalSize is the real terminal's size: cells beyond it are kept but not drawn.
  TerminalScreen(ScreenSize terminalSize, TerminalTraits traits, ByteSink sink);

  // Clears the terminal; from now on the screen has this size, drawn from the top-left corner.
  void SetTextMode(ScreenSize size);
  void WriteCells(CellPos at, std::string_view characters, std::uint8_t attribute);
  // Scrolls rows top..bottom with the terminal's own scrolling in a scroll region; the new
  // bottom row is drawn explicitly.
  void ScrollUp(int top, int bottom, std::uint8_t attribute);
  // The visible cursor goes here at the next flush.
  void PlaceCursor(CellPos at);
  void ShowCursor(CursorShape shape);
  void HideCursor();
  void Beep();
  void Flush();
  // Flushes, then leaves the terminal in its plain state for someone else's output at the
  // cursor; what the terminal shows afterwards is re-established by the next operation.
  void BeginPlainOutput();
  // Flushes, then gives the terminal back: cursor shown in the default shape, no scroll region,
  // autowrap on, default colours; the cursor stays where it is.
  void Restore();

  const ScreenCells& Cells() const { return cells_; }

  // One terminal mode that the screen changes: the bytes that take it again as the terminal had
  // it after the last flush, and the bytes that give it back (both empty while nothing has been
  // sent).
  struct ModeBytes {
    std::string take;
    std::string undo;
  };
  // The screen's modes in the order they are taken again after a stop (and given back in the
  // reverse order): autowrap, the scroll region (with the cursor's position, which setting the
  // margins moves), the colours, the cursor's shape and visibility.
  static constexpr std::size_t kModeCount = 4;
  std::array<ModeBytes, kModeCount> Modes() const;
  // What gives the terminal back: the undos of Modes(), in reverse order.
  std::string RestoreSequence() const;
  // What puts back, after RestoreSequence and a stop, the state the terminal had after the last
  // flush: the takes of Modes(), in order.
  std::string ResumeSequence() const;

 private:
  struct Region {
    int top = 1;
    int bottom = 1;
    friend bool operator==(const Region&, const Region&) = default;
  };
  // What the terminal is known to show; nothing where it is not known.
  struct Tracked {
    std::optional<std::uint8_t> attribute;
    std::optional<CellPos> cursor;
    std::optional<Region> region;
    std::optional<bool> autowrap;
    std::optional<bool> cursorVisible;
    std::optional<CursorShape> cursorShape;
  };

  bool Emitting() const { return static_cast<bool>(sink_); }
  int ShownRows() const;
  int ShownColumns() const;
  void Prepare();
  void MoveTo(CellPos at);
  void SelectAttribute(std::uint8_t attribute);
  void SetRegion(Region region);
  void DrawSpan(int row, int first, int last);
  void ApplyPlacement();
  void Visit(std::optional<CellPos> at);
  void CommitHide();
  bool SeenOnlyAt(CellPos start, CellPos end) const;
  void AppendGiveBack(std::string& out) const;
  void Send();

  ScreenSize terminal_;
  TerminalTraits traits_;
  ByteSink sink_;
  ScreenCells cells_;
  std::string out_;
  Tracked shown_;
  std::optional<CellPos> placement_;
  bool started_ = false;
  bool plain_ = false;  // in the plain state, and nothing sent since
  // A hide of the visible cursor held back at this offset of out_ (see HideCursor), the place
  // where the cursor stood then, and the places it has taken since.
  std::optional<std::size_t> hideAt_;
  CellPos hideFrom_;
  std::array<CellPos, 4> visited_{};
  std::size_t visitedCount_ = 0;
};

}  // namespace renfold::host::terminal
