#include "file_tree.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace renfold::test {
namespace {

namespace fs = std::filesystem;

std::string ContentOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

std::vector<std::string> TreeOf(const fs::path& root) {
  std::vector<std::string> tree;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).generic_string();
    const fs::file_status status = entry.symlink_status();
    if (fs::is_directory(status)) {
      tree.push_back("folder " + name);
    } else if (fs::is_regular_file(status)) {
      tree.push_back("file " + name + ": " + ContentOf(entry.path()));
    } else {
      tree.push_back("other " + name);
    }
  }
  std::sort(tree.begin(), tree.end());
  return tree;
}

std::vector<std::string> WithEntryRenamed(std::vector<std::string> tree, std::string_view from,
                                          std::string_view to) {
  for (std::string& entry : tree) {
    const std::size_t at = entry.find(' ') + 1;
    const std::size_t end = at + from.size();
    if (entry.compare(at, from.size(), from) == 0 &&
        (entry.size() == end || entry[end] == '/' || entry[end] == ':')) {
      entry.replace(at, from.size(), to);
    }
  }
  std::sort(tree.begin(), tree.end());
  return tree;
}

void WriteFile(const fs::path& file, std::string_view content) {
  std::ofstream(file, std::ios::binary) << content;
}

}  // namespace renfold::test
