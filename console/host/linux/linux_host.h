#pragma once

#include "console/console.h"
#include "console/console_api.h"

namespace renfold::host {

// Builds the host services on the process's controlling terminal (raw input, the screen, the
// signal handlers, the file system's drive letters) and runs the program on them. Does not
// return: the program ends through the console's end.
RENFOLD_CONSOLE_API int RunProgram(int argc, char** argv, console::DialogueEntry runDialogue);

}  // namespace renfold::host
