#pragma once

#include <cstdint>

namespace renfold::host {

// The offset of a code address from the start of the dialogue's code where the address lies in
// it (the same in both programs, which link the dialogue alike; the parts the compiler moves away
// as unlikely from their own start, with the top bit set), else from the start of the loaded
// module (program or shared library) that holds it: the same on every run of the same binary,
// whatever the load address.
std::uintptr_t ModuleOffset(const void* codeAddress);

}  // namespace renfold::host
