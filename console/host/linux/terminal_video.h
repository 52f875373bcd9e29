#pragma once

#include <functional>
#include <optional>

#include "console/host/linux/tty_session.h"
#include "console/host/terminal/terminal_screen.h"
#include "console/host/terminal/terminal_style.h"
#include "console/host/video.h"

// What the text screen (terminal::TerminalScreen) needs from the system: the controlling
// terminal's size, a write of its bytes, its modes among those taken on the terminal, the
// environment that tells how to draw on it.
namespace renfold::host::linux_host {

// Asks the terminal where its cursor stands; nothing when it does not answer.
using CursorQuery = std::function<std::optional<CellPos>()>;

// Nowhere: the screen is kept as its cell copy only, nothing is sent (a run whose standard input
// and output both go elsewhere shows nothing on the terminal).
enum class Drawing : bool { OnTerminal, Nowhere };

// Colours, characters and cursor as the environment announces them (COLORTERM, TERM, STY,
// TMUX, the locale's codeset) and, where COLORTERM says nothing, the number of colours of TERM's
// terminfo entry (8: a light colour is bold). kind: the terminal's kind when it is known
// otherwise; without it TERM=linux is the Linux console. A screen drawn nowhere reads no
// terminfo entry.
terminal::TerminalTraits TerminalTraitsFromEnvironment(
    std::optional<terminal::TerminalKind> kind = std::nullopt,
    Drawing drawing = Drawing::OnTerminal);

// The terminal's size at start; 80 by 25 when headless or unknown.
ScreenSize TerminalSizeAtStart(const TtySession& tty);

// The screen's link to the terminal: each flush in one write (a write error, a hung-up
// terminal, loses the output and the program goes on to its end), the size asked again on a
// redraw, the start cursor from askCursor, and the screen's modes among the terminal's
// (tty.Modes()): added at the first flush that sends something, kept current before every
// write, and at the end, after the screen's own give-back, every mode taken on the terminal
// given back (TerminalModes::End). Headless or drawing nowhere: only the end. tty must outlive
// the screen.
terminal::TerminalLink TerminalLinkOf(TtySession& tty, CursorQuery askCursor,
                                      Drawing drawing = Drawing::OnTerminal);

}  // namespace renfold::host::linux_host
