#pragma once

#include "console/host/library_api.h"

namespace renfold::host::linux_host {

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed. Called before anything
// opens a descriptor: a closed standard descriptor would otherwise be taken by the next one
// opened (the wake pipe read as standard input, the screen written into a file). False when
// /dev/null cannot be opened.
RENFOLD_CONSOLE_API bool OpenClosedStandardDescriptors() noexcept;

}  // namespace renfold::host::linux_host
