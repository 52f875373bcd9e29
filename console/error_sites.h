#pragma once

#include <cstdint>

#include "console/error_location.h"

// The console's places that raise or report a failure, each with the location that the fatal
// report shows: base 4000 for the console's code, then the place's own number. Each place keeps
// its number, so a report names it in every build; the README lists them for the user.
namespace renfold::console::site {

inline constexpr std::uint16_t kConsoleBase = 0x4000;

// A colour out of range (never in this program).
inline constexpr ErrorLocation kColour{kConsoleBase, 0x0001};
// A write to the printer copy that fails.
inline constexpr ErrorLocation kPrinterCopy{kConsoleBase, 0x0002};
// The rename's device failing (the critical-error report of the system).
inline constexpr ErrorLocation kRenameDevice{kConsoleBase, 0x0003};
// A prompted read that was given no place of its own: the end of a redirected input there, and
// a divide error sent while it waits.
inline constexpr ErrorLocation kPrompt{kConsoleBase, 0x0004};
// The break poll between two steps of the dialogue: a divide error sent while no prompt waits.
inline constexpr ErrorLocation kBreakPoll{kConsoleBase, 0x0005};
// The processor's divide-error fault.
inline constexpr ErrorLocation kDivideFault{kConsoleBase, 0x0006};

}  // namespace renfold::console::site
