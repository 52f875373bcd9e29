#include <dlfcn.h>

#include <cstdint>

#include "console/host/code_location.h"

// The start of the module this code is linked into (its ELF header); the linker defines it.
extern "C" const char __ehdr_start  // NOLINT(bugprone-reserved-identifier)
    __attribute__((visibility("hidden")));

// The starts of the dialogue's code and of its unlikely parts, where the program defines
// them (the console library looks them up in the program that loaded it); absent in programs
// that do not, such as the tests.
extern "C" void renfold_program_code_origin() __attribute__((weak, visibility("default")));
extern "C" void renfold_program_cold_code_origin() __attribute__((weak, visibility("default")));

namespace {

// Locations in the unlikely parts are told from the others by this bit of the base.
constexpr std::uintptr_t kColdPart = 0x80000000;

std::uintptr_t AddressOf(void (*function)()) {
  return reinterpret_cast<std::uintptr_t>(function);
}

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
  if (renfold_program_code_origin != nullptr && renfold_program_cold_code_origin != nullptr &&
      ModuleStart(reinterpret_cast<const void*>(&renfold_program_code_origin)) == moduleStart) {
    // The unlikely parts come first in the code section, the code as written after them.
    const std::uintptr_t origin = AddressOf(renfold_program_code_origin);
    const std::uintptr_t coldOrigin = AddressOf(renfold_program_cold_code_origin);
    if (address >= origin) return address - origin;
    if (address >= coldOrigin) return kColdPart | (address - coldOrigin);
  }
  return address - moduleStart;
}
