#pragma once

#include <array>
#include <functional>
#include <optional>

#include "console/host/library_api.h"
#include "console/host/linux/tty_session.h"
#include "console/host/terminal/screen_cells.h"
#include "console/host/terminal/terminal_screen.h"
#include "console/host/terminal/terminal_style.h"
#include "console/host/video.h"

namespace renfold::host::linux_host {

// Asks the terminal where its cursor stands; nothing when it does not answer.
using CursorQuery = std::function<std::optional<CellPos>()>;

// The text screen on the controlling terminal. The screen's cells and the terminal sequences
// come from a TerminalScreen; this class writes them to the terminal in one write per flush and
// keeps the screen's modes (autowrap, scroll region, colours, cursor) current among the modes
// taken on the terminal, for the signal handlers. Headless sessions keep only the cell copy.
class TerminalVideo final : public Video {
 public:
  // Nowhere: the screen is kept as its cell copy only, nothing is sent (a run whose standard
  // input and output both go elsewhere shows nothing on the terminal).
  enum class Drawing : bool { OnTerminal, Nowhere };

  // Colours and characters as the environment announces them (COLORTERM, the locale).
  RENFOLD_CONSOLE_API TerminalVideo(TtySession& tty, CursorQuery askCursor,
                                    Drawing drawing = Drawing::OnTerminal);
  TerminalVideo(TtySession& tty, CursorQuery askCursor, terminal::TerminalTraits traits,
                Drawing drawing = Drawing::OnTerminal);
  // Out of line, so that a program using the shared library needs no vtable from it.
  RENFOLD_CONSOLE_API ~TerminalVideo() override;

  ScreenSize StartSize() override { return startSize_; }
  CellPos StartCursor() override;
  void SetTextMode(ScreenSize size) override { screen_.SetTextMode(size); }
  void WriteCells(CellPos at, std::string_view characters, std::uint8_t attribute) override {
    screen_.WriteCells(at, characters, attribute);
  }
  void ScrollUp(int top, int bottom, std::uint8_t attribute) override {
    screen_.ScrollUp(top, bottom, attribute);
  }
  void PlaceCursor(CellPos at) override { screen_.PlaceCursor(at); }
  void ShowCursor(CursorShape shape) override { screen_.ShowCursor(shape); }
  void HideCursor() override { screen_.HideCursor(); }
  void Beep() override { screen_.Beep(); }
  void Flush() override;
  void BeginPlainOutput() override;
  // Also gives back every other mode taken on the terminal (TerminalModes::End).
  void Restore() override;

  const terminal::ScreenCells& Cells() const { return screen_.Cells(); }

 private:
  void PublishModes();

  TtySession& tty_;
  CursorQuery askCursor_;
  ScreenSize startSize_;
  std::optional<CellPos> startCursor_;
  // The screen's entries among the terminal's modes, once it has sent something.
  std::optional<std::array<TerminalModes::ModeId, terminal::TerminalScreen::kModeCount>> modeIds_;
  terminal::TerminalScreen screen_;
};

}  // namespace renfold::host::linux_host
