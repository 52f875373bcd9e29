#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace renfold::host::terminal {

// The cursor colour of a terminal emulator: OSC 12 sets it, OSC 112 gives back the terminal's
// own; OSC 12 ; ? asks for it (answered by some terminals as OSC 12 ; colour, ended by ST or BEL).

// The query, ended by ST.
inline constexpr std::string_view kCursorColourQuery = "\x1b]12;?\x1b\\";

// Appends what sets the cursor to a PC palette colour (0-15), as #rrggbb.
void AppendCursorColour(std::string& out, std::uint8_t colour);

// A colour as a terminal answers it (rgb:r/g/b with 1 to 4 hex digits each, or # and 3, 6, 9 or
// 12 hex digits), fit to be sent back; nothing for anything else.
std::optional<std::string> AnsweredCursorColour(std::string_view answer);

// What gives the cursor colour back: the colour the terminal answered at start, else the
// terminal's own (OSC 112).
std::string CursorColourUndo(const std::optional<std::string>& answered);

}  // namespace renfold::host::terminal
