#include "console/host/terminal/terminfo_entry.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace renfold::host::terminal {
namespace {

constexpr std::string_view kHomeFolder = "/.terminfo";
constexpr std::size_t kLongestName = 255;  // NAME_MAX

constexpr int kLegacyMagic = 0432;
constexpr int kExtendedNumbersMagic = 01036;
constexpr std::size_t kHeaderSize = 12;  // six 16-bit numbers
constexpr std::size_t kMaxColoursIndex = 13;

// The text of a variable; empty when it is not set.
std::string_view Value(const char* variable) {
  return variable != nullptr ? std::string_view(variable) : std::string_view();
}

void AddOnce(std::vector<std::string>& folders, std::string_view folder) {
  if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
    folders.emplace_back(folder);
  }
}

// Little-endian, two's complement, of `width` bytes at `at`.
std::int64_t SignedAt(std::string_view bytes, std::size_t at, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t k = 0; k < width; ++k) {
    value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + k])) << (8 * k);
  }
  const std::uint64_t sign = std::uint64_t{1} << (8 * width - 1);
  return static_cast<std::int64_t>(value ^ sign) - static_cast<std::int64_t>(sign);
}

}  // namespace

std::vector<std::string> TerminfoFolders(const TerminfoEnvironment& environment) {
  std::vector<std::string> folders;
  if (!Value(environment.terminfo).empty()) {
    folders.emplace_back(environment.terminfo);
    return folders;
  }
  if (!Value(environment.home).empty()) {
    AddOnce(folders, std::string(environment.home) + std::string(kHomeFolder));
  }
  std::string_view list = Value(environment.terminfoDirs);
  const bool listed = environment.terminfoDirs != nullptr;
  while (listed) {
    const std::size_t colon = list.find(':');
    const std::string_view folder = list.substr(0, colon);
    AddOnce(folders, folder.empty() ? kSystemTerminfoFolders.back() : folder);
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  for (const std::string_view folder : kSystemTerminfoFolders) AddOnce(folders, folder);
  return folders;
}

std::optional<std::string> TerminfoEntryPath(std::string_view folder, std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.size() > kLongestName ||
      name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  std::string path(folder);
  path += '/';
  path += name.front();
  path += '/';
  path += name;
  return path;
}

std::optional<int> TerminfoColours(std::string_view entry) {
  if (entry.size() < kHeaderSize) return std::nullopt;
  const auto header = [&](std::size_t index) { return SignedAt(entry, 2 * index, 2); };
  const std::int64_t magic = header(0);
  std::size_t width = 0;
  if (magic == kLegacyMagic) width = 2;
  if (magic == kExtendedNumbersMagic) width = 4;
  const std::int64_t namesSize = header(1);
  const std::int64_t boolCount = header(2);
  const std::int64_t numberCount = header(3);
  if (width == 0 || namesSize < 0 || boolCount < 0 || numberCount < 0) return std::nullopt;
  if (static_cast<std::size_t>(numberCount) <= kMaxColoursIndex) return std::nullopt;
  // The numbers begin on an even byte after the names and the flags.
  std::size_t numbers = kHeaderSize + static_cast<std::size_t>(namesSize + boolCount);
  numbers += numbers % 2;
  const std::size_t at = numbers + kMaxColoursIndex * width;
  if (at + width > entry.size()) return std::nullopt;
  const std::int64_t colours = SignedAt(entry, at, width);
  if (colours < 0) return std::nullopt;  // -1 absent, -2 cancelled
  return static_cast<int>(std::min<std::int64_t>(colours, std::numeric_limits<int>::max()));
}

}  // namespace renfold::host::terminal
