#pragma once

#include <functional>
#include <optional>

#include "console/host/library_api.h"
#include "console/host/linux/tty_session.h"
#include "console/host/terminal/terminal_restore_bytes.h"
#include "console/host/terminal/terminal_screen.h"
#include "console/host/terminal/terminal_style.h"
#include "console/host/video.h"

// What the text screen (terminal::TerminalScreen) needs from the system: the controlling
// terminal's size, a write of its bytes, the environment that tells how to draw on it.
namespace renfold::host::linux_host {

// Asks the terminal where its cursor stands; nothing when it does not answer.
using CursorQuery = std::function<std::optional<CellPos>()>;

// Colours, characters and cursor as the environment announces them (COLORTERM, TERM, STY,
// TMUX, the locale's codeset). kind: the terminal's kind when it is known otherwise; without it
// TERM=linux is the Linux console.
RENFOLD_CONSOLE_API terminal::TerminalTraits TerminalTraitsFromEnvironment(
    std::optional<terminal::TerminalKind> kind = std::nullopt);

// The terminal's size at start; 80 by 25 when headless or unknown.
RENFOLD_CONSOLE_API ScreenSize TerminalSizeAtStart(const TtySession& tty);

// The screen's link to the terminal: each flush in one write (a write error, a hung-up
// terminal, loses the output and the program goes on to its end), the size asked again on a
// redraw, the start cursor from askCursor, the input mode given back after the screen's modes,
// and the signal handlers' bytes. Headless: only the mode and the signal bytes. tty and
// signalBytes must outlive the screen.
RENFOLD_CONSOLE_API terminal::TerminalLink TerminalLinkOf(
    TtySession& tty, terminal::TerminalRestoreBytes& signalBytes, CursorQuery askCursor);

}  // namespace renfold::host::linux_host
