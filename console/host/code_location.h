#pragma once

#include <cstdint>

namespace renfold::host {

// The location of a code address: where it lies in the program's own code (the dialogue and
// the program's wiring, which both programs link alike) or in the console's (linked alike into
// both as one object), its offset from the start of that layer's code, on a base of the layer's
// own (the parts the compiler moves away as unlikely counted from their own start, with the top
// bit set); else its offset from the start of the loaded module (program or shared library)
// that holds it. The same in both programs, and on every run of the same binary, whatever the
// load address.
std::uintptr_t ModuleOffset(const void* codeAddress);

}  // namespace renfold::host
