#pragma once

namespace renfold::host::linux_host {

// Opens each of the descriptors 0, 1 and 2 that is closed on the controlling terminal, which
// takes the missing side as if the handle had been left to it, or on /dev/null when there is no
// terminal. Called before anything opens a descriptor: a closed standard descriptor would
// otherwise be taken by the next one opened (the wake pipe read as standard input, the screen
// written into a file). False when neither can be opened.
bool OpenClosedStandardDescriptors() noexcept;

}  // namespace renfold::host::linux_host
