#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/host/terminal/redraw_request.h"
#include "console/host/terminal/screen_cells.h"
#include "console/host/terminal/screen_view.h"
#include "console/host/terminal/terminal_style.h"
#include "console/host/video.h"

namespace renfold::host::terminal {

// Receives the terminal bytes of one flush, in one piece.
using ByteSink = std::function<void(std::string_view bytes)>;

// One terminal mode that the screen changes: the bytes that take it again as the terminal had it
// after the last flush, and the bytes that give it back (both empty while nothing has been sent).
struct ModeBytes {
  std::string take;
  std::string undo;
};

// What the screen needs from the system around it; every part may be left empty.
struct TerminalLink {
  // Receives the bytes; empty: headless (the cell copy is kept and nothing is sent).
  ByteSink send;
  // The terminal's size now, asked again when a redraw was requested.
  std::function<std::optional<ScreenSize>()> askSize;
  // Where the terminal's cursor stood at start; asked once, when first wanted.
  std::function<std::optional<CellPos>()> askStartCursor;
  // Gives back, after the screen's own give-back, what the screen does not own (the input mode).
  std::function<void()> afterRestore;
  // Receives the screen's modes (TerminalScreen::Modes) before every write, for the signal
  // handlers: always as the terminal will be once the write is done.
  std::function<void(std::span<const ModeBytes> modes)> publishModes;
};

// The text screen drawn on a terminal: keeps the cell copy and turns every screen operation into
// terminal sequences, collected in a buffer that Flush hands to the sink in one piece. It tracks
// what the terminal shows (colours, cursor position, scroll region, autowrap, cursor visibility,
// shape and colour) and sends only what changes.
//
// A terminal with fewer rows than the screen shows a view onto it: as many rows as the terminal
// has, moved just far enough to hold the cursor's placement whenever that leaves it (the rows up to
// the placement's after a resize), and drawn again when it moves. Nothing is drawn outside the
// view, the cursor included. Columns beyond the terminal's right edge are kept but not drawn.
class TerminalScreen final : public Video {
 public:
  // terminalSize is the real terminal's size at start (the start size of the screen); the cell
  // copy is never larger than a PC's screen (ScreenCells::kLargest).
  TerminalScreen(ScreenSize terminalSize, TerminalTraits traits, TerminalLink link);
  TerminalScreen(ScreenSize terminalSize, TerminalTraits traits, ByteSink sink);
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;
  // Out of line, so that a program using the shared library needs no vtable from it.
  ~TerminalScreen() override;

  ScreenSize StartSize() override { return startSize_; }
  // Asked once; the bottom row when there is no answer or no terminal.
  CellPos StartCursor() override;
  // Clears the terminal; from now on the screen has this size, drawn from the top-left corner.
  void SetTextMode(ScreenSize size) override;
  void WriteCells(CellPos at, std::string_view characters, std::uint8_t attribute) override;
  // Scrolls rows top..bottom with the terminal's own scrolling in a scroll region; the new
  // bottom row is drawn explicitly.
  void ScrollUp(int top, int bottom, std::uint8_t attribute) override;
  // The visible cursor goes here at the next flush (as far as the terminal shows it).
  void PlaceCursor(CellPos at) override;
  void ShowCursor(CursorShape shape) override;
  void HideCursor() override;
  void Beep() override;
  // Draws the screen again first when that was requested (RedrawRequested).
  void Flush() override;
  // Flushes, then leaves the terminal in its plain state for someone else's output at the
  // cursor; what the terminal shows afterwards is re-established by the next operation.
  void BeginPlainOutput() override;
  // Flushes, then gives the terminal back: cursor shown in the default shape and colour, no
  // scroll region, autowrap on, default colours; the cursor stays where it is. Then the link's
  // afterRestore.
  void Restore() override;

  // The terminal takes a cursor colour (OSC 12): the cursor then has the colour of the
  // character under it, as on the PC.
  bool TakesCursorColour() const { return traits_.kind == TerminalKind::Emulator; }
  // The cursor colour the terminal answered at start (see AnsweredCursorColour), given back at the
  // end instead of the terminal's default.
  void SetCursorColourAtStart(std::optional<std::string> colour);
  // Set by the signal handlers (SIGWINCH, SIGCONT); the next flush draws the rows the program
  // has written on again from the cell copy, within the terminal's size then: each from its first
  // written cell, as the first drawing showed it, and cleared to its end. The other rows (the
  // shell's above a start in mid-screen) stay as the terminal keeps them.
  RedrawRequest& RedrawRequested() { return redraw_; }

  const ScreenCells& Cells() const { return cells_; }
  // The screen's row shown on the terminal's first row.
  int ViewTop() const { return view_.Top(); }

  // The screen's modes in the order they are taken again after a stop (and given back in the
  // reverse order): autowrap, the scroll region (with the cursor's position, which setting the
  // margins moves), the colours, the cursor's shape and visibility, the cursor's colour (its
  // undo is CursorColourUndo: empty until a colour has been sent).
  static constexpr std::size_t kModeCount = 5;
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
    bool ownColours = false;  // the terminal's own colours (SGR 0) are in force
    std::optional<CellPos> cursor;
    std::optional<Region> region;
    std::optional<bool> autowrap;
    std::optional<bool> cursorVisible;
    std::optional<CursorShape> cursorShape;
    // A PC palette colour; nothing while the terminal's own is in force.
    std::optional<std::uint8_t> cursorColour;
  };

  bool Emitting() const { return static_cast<bool>(link_.send); }
  int ShownColumns() const;
  CellPos ScreenPosition(CellPos onTerminal) const;
  std::optional<CellPos> Placement() const;
  void FollowPlacement();
  void MoveView(int top);
  void Redraw();
  void FollowCursorColour();
  void SetCursorColour(std::optional<std::uint8_t> colour);
  void Publish();
  void Prepare();
  void MoveTo(CellPos at);
  void SelectAttribute(std::uint8_t attribute);
  void SelectOwnColours();
  void SetRegion(Region region);
  void DrawSpan(int row, int first, int last);
  void DrawWritten(int row);
  void DrawRow(int row);
  void ClearToRowEnd(int row, int column);
  void ApplyPlacement();
  void Visit(std::optional<CellPos> at);
  void CommitHide();
  bool SeenOnlyAt(CellPos start, CellPos end) const;
  void AppendGiveBack(std::string& out) const;
  void Send();

  ScreenSize startSize_;
  ScreenSize terminal_;
  TerminalTraits traits_;
  TerminalLink link_;
  std::optional<CellPos> startCursor_;
  RedrawRequest redraw_;
  std::optional<std::string> cursorColourAtStart_;
  bool cursorColourSet_ = false;  // a cursor colour has been sent, to be given back
  ScreenCells cells_;
  ScreenView view_;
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
