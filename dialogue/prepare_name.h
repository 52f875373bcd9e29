#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace renfold::dialogue {

// The longest prepared name, drive letter and colon included (the system's buffer also holds a
// terminating zero).
inline constexpr std::size_t kPreparedNameLimit = 128;

// Prepares a complete path as the system's rename is to see it: a-z upper-cased, "." and ".."
// names resolved, every name cut to the 8.3 form, bad characters refused. Nothing for a refused
// path. The result holds no terminating zero.
std::optional<std::string> PrepareName(std::string_view path);

}  // namespace renfold::dialogue
