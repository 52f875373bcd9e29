#pragma once

// Compiled terminfo entries as term(5) lays them out, for the tests of the terminfo reading.
#include <cstdint>
#include <string>
#include <vector>

namespace renfold::test {

inline constexpr int kLegacyMagic = 0432;            // 16-bit numbers
inline constexpr int kExtendedNumbersMagic = 01036;  // 32-bit numbers

// An entry with these names, this many boolean flags and these numbers (max_colors is the 14th),
// no strings.
inline std::string CompiledEntry(int magic, const std::string& names, int flags,
                                 const std::vector<std::int64_t>& numbers) {
  const std::size_t width = magic == kExtendedNumbersMagic ? 4 : 2;
  std::string entry;
  const auto put = [&entry](std::int64_t value, std::size_t bytes) {
    for (std::size_t k = 0; k < bytes; ++k) {
      entry += static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * k)) & 0xFF);
    }
  };
  const auto namesSize = static_cast<std::int64_t>(names.size() + 1);
  for (const std::int64_t value :
       {std::int64_t{magic}, namesSize, std::int64_t{flags},
        static_cast<std::int64_t>(numbers.size()), std::int64_t{0}, std::int64_t{0}}) {
    put(value, 2);
  }
  entry += names;
  entry += '\0';
  entry.append(static_cast<std::size_t>(flags), '\x01');
  if (entry.size() % 2 != 0) entry += '\0';
  for (const std::int64_t number : numbers) put(number, width);
  return entry;
}

// An entry whose only number given is max_colors.
inline std::string EntryWithColours(int magic, std::int64_t colours, int flags = 0) {
  std::vector<std::int64_t> numbers(14, -1);
  numbers[13] = colours;
  numbers.push_back(64);  // pairs
  return CompiledEntry(magic, "renfold-test|a test entry", flags, numbers);
}

}  // namespace renfold::test
