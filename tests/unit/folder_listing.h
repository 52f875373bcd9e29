#pragma once

// The tree of a test's folder as lines that compare as a whole.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace renfold::test {

// Every entry below root, sorted: "NAME/" for a folder, "NAME = CONTENT" for a file,
// "NAME -> TARGET" for a symbolic link (paths relative to root).
inline std::vector<std::string> ListingOf(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::vector<std::string> lines;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string line = fs::relative(entry.path(), root).string();
    if (entry.is_symlink()) {
      line += " -> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      line += "/";
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      line += " = " + std::string(std::istreambuf_iterator<char>(in), {});
    }
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace renfold::test
