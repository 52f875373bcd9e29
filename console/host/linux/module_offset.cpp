#include <dlfcn.h>

#include <cstdint>

#include "console/host/code_location.h"

// The start of the module this code is linked into (its ELF header); the linker defines it.
extern "C" const char __ehdr_start  // NOLINT(bugprone-reserved-identifier)
    __attribute__((visibility("hidden")));

// The host's definition of the interface in code_location.h.
std::uintptr_t renfold::host::ModuleOffset(const void* codeAddress) {
  const auto address = reinterpret_cast<std::uintptr_t>(codeAddress);
  Dl_info info{};
  if (dladdr(codeAddress, &info) != 0 && info.dli_fbase != nullptr) {
    return address - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
  }
  // A static program has no loader records: all of its code is one module.
  return address - reinterpret_cast<std::uintptr_t>(&__ehdr_start);
}
