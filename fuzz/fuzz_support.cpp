#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace renfold::fuzz {

void Fail(const char* file, int line, std::string_view what, std::string_view detail) {
  std::fprintf(stderr, "\n%s:%d: invariant broken: %.*s\n  %.*s\n", file, line,
               static_cast<int>(what.size()), what.data(), static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

std::string Escaped(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      out += c;
    } else {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

std::uint8_t FuzzInput::Byte() {
  if (rest_.empty()) return 0;
  const auto byte = static_cast<std::uint8_t>(rest_.front());
  rest_.remove_prefix(1);
  return byte;
}

std::string_view FuzzInput::Until(char separator) {
  const auto end = rest_.find(separator);
  const auto part = rest_.substr(0, end);
  rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
  return part;
}

std::string_view FuzzInput::Rest() {
  return std::exchange(rest_, {});
}

}  // namespace renfold::fuzz
