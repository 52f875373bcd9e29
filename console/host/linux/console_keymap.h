#pragma once

#include "console/host/terminal/keymap.h"

namespace renfold::host::linux_host {

// Reads the Linux console's keymap from the console open on fd: the tables of the shift states
// that the keymap has (every combination of its eight modifiers), for the keycodes of the PC's
// keys, and the compose table. Read while the console is in its Unicode keyboard mode: in any
// other mode the console hands out its Unicode entries as holes. A keymap without tables when
// the console gives none.
terminal::Keymap ReadConsoleKeymap(int fd);

}  // namespace renfold::host::linux_host
