// The name preparation on any path: case and the kind of separator do not change the result; an
// accepted path gives a name the system can take (at most 128 characters, upper case, no "." or
// ".." names, 8.3 names, no refused character, no wildcard in the last name); and a prepared name
// prepares to itself.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/prepare_name.h"
#include "fuzz/fuzz_support.h"

namespace {

using renfold::dialogue::kPreparedNameLimit;
using renfold::dialogue::PrepareName;
using renfold::fuzz::Escaped;

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// The path with every character after the drive (its first two) mapped.
template <typename F>
std::string Mapped(std::string_view text, F map) {
  std::string out(text);
  for (std::size_t i = 2; i < out.size(); ++i) out[i] = map(out[i]);
  return out;
}

// The path with its drive letter in the other case.
std::string OtherDriveCase(std::string_view path) {
  std::string out(path);
  if (!out.empty() && (out[0] | 0x20) >= 'a' && (out[0] | 0x20) <= 'z') out[0] ^= 0x20;
  return out;
}

std::string Lower(std::string_view text) {
  return Mapped(text, [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
}
std::string Upper(std::string_view text) {
  return Mapped(text, [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
}
std::string Backslashes(std::string_view text) {
  return Mapped(text, [](char c) { return c == '/' ? '\\' : c; });
}
std::string Slashes(std::string_view text) {
  return Mapped(text, [](char c) { return c == '\\' ? '/' : c; });
}

std::optional<std::string> WithBackslashes(const std::optional<std::string>& name) {
  if (!name) return std::nullopt;
  return Backslashes(*name);
}

// The names between separators, the drive left out.
std::vector<std::string_view> Names(std::string_view path) {
  std::vector<std::string_view> names;
  if (path.size() < 2) return names;
  path.remove_prefix(2);
  for (;;) {
    std::size_t end = 0;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    names.push_back(path.substr(0, end));
    if (end == path.size()) return names;
    path.remove_prefix(end + 1);
  }
}

bool IsRefused(char c) {
  return static_cast<unsigned char>(c) < 32 ||
         std::string_view("\"+,:;<=>[]|").find(c) != std::string_view::npos;
}

// Checks one name of the prepared result; true when its extension has more than 3 characters.
bool CheckPreparedName(std::string_view name, bool last, const std::string& detail) {
  RENFOLD_FUZZ_CHECK(name != "." && name != "..", "a dot name left in " + detail);
  const auto dot = name.find('.');
  const auto base = name.substr(0, dot);
  const auto extension = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  RENFOLD_FUZZ_CHECK(base.size() <= 8, "a base name of more than 8 characters in " + detail);
  RENFOLD_FUZZ_CHECK(extension.find('.') == std::string_view::npos, "two dots in " + detail);
  RENFOLD_FUZZ_CHECK(extension.size() <= 4, "an extension of more than 4 in " + detail);
  RENFOLD_FUZZ_CHECK(dot != 0 || name.empty(), "a name that starts with a dot in " + detail);
  for (const char c : name) {
    RENFOLD_FUZZ_CHECK(!IsRefused(c), "a refused character kept in " + detail);
    RENFOLD_FUZZ_CHECK(!(c >= 'a' && c <= 'z'), "a lower-case letter kept in " + detail);
  }
  if (last) {
    RENFOLD_FUZZ_CHECK(name.find_first_of("*?") == std::string_view::npos,
                       "a wildcard in the last name of " + detail);
  }
  return extension.size() > 3;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  const auto prepared = PrepareName(path);
  const std::string detail = Escaped(path) + " -> " + (prepared ? Escaped(*prepared) : "refused");

  RENFOLD_FUZZ_CHECK(PrepareName(Lower(path)) == prepared, "lower case changes " + detail);
  RENFOLD_FUZZ_CHECK(PrepareName(Upper(path)) == prepared, "upper case changes " + detail);
  RENFOLD_FUZZ_CHECK(PrepareName(OtherDriveCase(path)) == prepared,
                     "the drive letter's case changes " + detail);
  RENFOLD_FUZZ_CHECK(WithBackslashes(PrepareName(Slashes(path))) == WithBackslashes(prepared),
                     "slashes change " + detail);
  RENFOLD_FUZZ_CHECK(WithBackslashes(PrepareName(Backslashes(path))) == WithBackslashes(prepared),
                     "backslashes change " + detail);
  if (!prepared) return 0;

  RENFOLD_FUZZ_CHECK(prepared->size() <= kPreparedNameLimit, "too long: " + detail);
  const char letter = path[0] >= 'a' && path[0] <= 'z' ? static_cast<char>(path[0] - 32) : path[0];
  RENFOLD_FUZZ_CHECK(prepared->size() >= 2 && (*prepared)[0] == letter && (*prepared)[1] == path[1],
                     "the drive changed: " + detail);
  const auto names = Names(*prepared);
  bool longExtension = false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    longExtension |= CheckPreparedName(names[i], i + 1 == names.size(), detail);
  }
  // A dot put before the 9th character keeps up to the 12th: four characters after it come only
  // from a name of 12 or more, which the dialogue refuses before it prepares a path.
  bool longInputName = false;
  for (const auto name : Names(path)) longInputName |= name.size() >= 12;
  RENFOLD_FUZZ_CHECK(!longExtension || longInputName, "a 4-character extension from " + detail);
  if (!longExtension) {
    RENFOLD_FUZZ_CHECK(PrepareName(*prepared) == prepared, "not its own preparation: " + detail);
  }
  return 0;
}
