#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace renfold::fuzz {

// Reports a broken invariant with the input it was broken on, then aborts, which libFuzzer takes
// as a crash: the input is saved and the run fails.
[[noreturn]] void Fail(const char* file, int line, std::string_view what, std::string_view detail);

// The bytes with everything outside printable ASCII as \xNN, for failure messages.
std::string Escaped(std::string_view bytes);

// A strict UTF-8 decoder of the fuzzers' own (shortest forms, no surrogates, at most U+10FFFF):
// the code points, or nothing when the text is not well-formed.
std::optional<std::u32string> DecodeUtf8(std::string_view text);

// Reads a fuzzer's input front to back: single bytes and strings up to a separator. Reading past
// the end gives zeros and empty strings, so every input is a valid one.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size)
      : rest_(reinterpret_cast<const char*>(data), size) {}

  bool Empty() const { return rest_.empty(); }
  std::size_t Size() const { return rest_.size(); }
  std::uint8_t Byte();
  // The bytes up to the separator (which is consumed) or up to the end.
  std::string_view Until(char separator);
  std::string_view Rest();

 private:
  std::string_view rest_;
};

}  // namespace renfold::fuzz

// Checks an invariant; `detail` is shown when it fails (usually the input).
#define RENFOLD_FUZZ_CHECK(condition, detail) \
  ((condition) ? void(0) : ::renfold::fuzz::Fail(__FILE__, __LINE__, #condition, (detail)))
