#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace renfold::console {

// The one value a reply line holds: leading blanks (space, tab, line feed) skipped; a leading
// double quote protects blanks and commas up to the closing quote, after which only blanks may
// follow; otherwise the text up to the end with trailing spaces removed, and no comma allowed.
// Nothing when the line does not hold exactly one value. The view points into `line`.
std::optional<std::string_view> FindTextField(std::string_view line);

// The same value as a string of its own.
std::optional<std::string> ParseTextField(std::string_view line);

}  // namespace renfold::console
