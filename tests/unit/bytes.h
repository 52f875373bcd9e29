#pragma once

#include <initializer_list>
#include <string>

namespace renfold::test {

// A string of the given byte values.
inline std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

}  // namespace renfold::test
