#pragma once

#include "console/console.h"

namespace renfold::app {

// Builds the host services on the process's controlling terminal (raw input, the screen, the
// signal handlers, the file system's drive letters) and runs the program on them. Does not
// return: the program ends through the console's end.
[[noreturn]] void RunProgram(int argc, char** argv, console::DialogueEntry runDialogue);

}  // namespace renfold::app
