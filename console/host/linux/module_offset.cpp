#include <dlfcn.h>

#include <array>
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
// The starts of the console's code and of its unlikely parts (console/code_origin.cpp), in the
// module that holds this code.
extern "C" void renfold_console_code_origin() __attribute__((visibility("hidden")));
extern "C" void renfold_console_cold_code_origin() __attribute__((visibility("hidden")));

namespace {

// The base of each layer's locations: the top two bits of the location, so that the program's
// and the console's never meet. Locations in the unlikely parts have the top bit set.
constexpr std::uintptr_t kProgramCode = 0x00000000;
constexpr std::uintptr_t kConsoleCode = 0x40000000;
constexpr std::uintptr_t kColdPart = 0x80000000;

// Where a layer's code (or its unlikely parts) begins, and the base its locations have.
struct CodeStart {
  void (*marker)();
  std::uintptr_t base;
};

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

// The host's definition of the interface in code_location.h: counted from the nearest start of
// a layer's code below the address in the same module, where there is one.
std::uintptr_t renfold::host::ModuleOffset(const void* codeAddress) {
  const auto address = reinterpret_cast<std::uintptr_t>(codeAddress);
  const std::uintptr_t moduleStart = ModuleStart(codeAddress);
  const std::array<CodeStart, 4> starts = {{
      {renfold_program_code_origin, kProgramCode},
      {renfold_program_cold_code_origin, kProgramCode | kColdPart},
      {renfold_console_code_origin, kConsoleCode},
      {renfold_console_cold_code_origin, kConsoleCode | kColdPart},
  }};
  const CodeStart* nearest = nullptr;
  for (const CodeStart& start : starts) {
    if (start.marker == nullptr || AddressOf(start.marker) > address) continue;
    if (nearest != nullptr && AddressOf(start.marker) <= AddressOf(nearest->marker)) continue;
    if (ModuleStart(reinterpret_cast<const void*>(start.marker)) != moduleStart) continue;
    nearest = &start;
  }
  if (nearest == nullptr) return address - moduleStart;
  return nearest->base + (address - AddressOf(nearest->marker));
}
