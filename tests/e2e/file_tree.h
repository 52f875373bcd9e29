#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace renfold::test {

// Every entry under root, recursively, as "folder a/b", "file a/b: <content>" or "other a/b",
// sorted: two trees compare equal when nothing was added, removed, renamed or rewritten.
std::vector<std::string> TreeOf(const std::filesystem::path& root);

// The tree with the entry at the relative path from (and all in it) moved to the relative path to.
std::vector<std::string> WithEntryRenamed(std::vector<std::string> tree, std::string_view from,
                                          std::string_view to);

void WriteFile(const std::filesystem::path& file, std::string_view content);

}  // namespace renfold::test
