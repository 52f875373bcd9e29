#pragma once

#include <cstdint>

namespace renfold::console {

// Where a failure was raised, as the fatal report shows it: a base that names the layer of code
// and the number of the raising place in that layer's table of them (console/error_sites.h,
// dialogue/error_sites.h). Fixed in the source, so the same in every build and both programs.
struct ErrorLocation {
  std::uint16_t base = 0;
  std::uint16_t offset = 0;

  friend constexpr bool operator==(ErrorLocation, ErrorLocation) = default;
};

}  // namespace renfold::console
