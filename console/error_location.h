#pragma once

#include <cstdint>

namespace renfold::console {

// Where a failure was raised: a base that identifies the layer of code (and its part) and an
// offset in it (host/code_location.h).
struct ErrorLocation {
  std::uint16_t base = 0;
  std::uint16_t offset = 0;
};

}  // namespace renfold::console
