#pragma once

#include "console/console.h"
#include "console/host/library_api.h"

namespace renfold::app {

// Builds the host services on the process's controlling terminal (raw input, the screen, the
// signal handlers, the file system's drive letters) and runs the program on them. Does not
// return: the program ends through the console's end.
// Part of the console library: whatever fails at the start is caught there.
[[noreturn]] RENFOLD_CONSOLE_API void RunProgram(int argc, char** argv,
                                                 console::DialogueEntry runDialogue);

}  // namespace renfold::app
