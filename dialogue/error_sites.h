#pragma once

#include <cstdint>

#include "console/error_location.h"

// The dialogue's places that raise a failure, each with the location that the fatal report
// shows: base 0000 for the program's own code, then the place's own number. Each prompt is a
// place of its own (the end of a redirected input there, or a divide error sent while it
// waits). The README lists them for the user.
namespace renfold::dialogue::site {

inline constexpr std::uint16_t kDialogueBase = 0x0000;

inline constexpr console::ErrorLocation kOldPathPrompt{kDialogueBase, 0x0001};
inline constexpr console::ErrorLocation kOldPathConfirmation{kDialogueBase, 0x0002};
inline constexpr console::ErrorLocation kNewPathPrompt{kDialogueBase, 0x0003};
inline constexpr console::ErrorLocation kFinalConfirmation{kDialogueBase, 0x0004};
// The names of the rename request prepared (Bad file name).
inline constexpr console::ErrorLocation kNewNamePreparation{kDialogueBase, 0x0005};
inline constexpr console::ErrorLocation kOldNamePreparation{kDialogueBase, 0x0006};
// The rename request refused by the system.
inline constexpr console::ErrorLocation kRenameRequest{kDialogueBase, 0x0007};
// The run of the dialogue: no storage left for text.
inline constexpr console::ErrorLocation kDialogueRun{kDialogueBase, 0x0008};

}  // namespace renfold::dialogue::site
