#include <dlfcn.h>

#include <cstdint>

#include "console/host/code_location.h"

// The start of the module this code is linked into (its ELF header); the linker defines it.
extern "C" const char __ehdr_start  // NOLINT(bugprone-reserved-identifier)
    __attribute__((visibility("hidden")));

// The start of the program's own code, where the program defines it (the console library looks
// it up in the program that loaded it); absent in programs that do not, such as the tests.
extern "C" void renfold_program_code_origin() __attribute__((weak, visibility("default")));

namespace {

// The start of the loaded module that holds a code address.
std::uintptr_t ModuleStart(const void* codeAddress) {
  Dl_info info{};
  if (dladdr(codeAddress, &info) != 0 && info.dli_fbase != nullptr) {
    return reinterpret_cast<std::uintptr_t>(info.dli_fbase);
  }
  // A static program has no loader records: all of its code is one module.
  return reinterpret_cast<std::uintptr_t>(&__ehdr_start);
}

}  // namespace

// The host's definition of the interface in code_location.h.
std::uintptr_t renfold::host::ModuleOffset(const void* codeAddress) {
  const auto address = reinterpret_cast<std::uintptr_t>(codeAddress);
  const std::uintptr_t moduleStart = ModuleStart(codeAddress);
  if (renfold_program_code_origin != nullptr) {
    const void* origin = reinterpret_cast<const void*>(&renfold_program_code_origin);
    const auto originAddress = reinterpret_cast<std::uintptr_t>(origin);
    if (address >= originAddress && ModuleStart(origin) == moduleStart) {
      return address - originAddress;
    }
  }
  return address - moduleStart;
}
