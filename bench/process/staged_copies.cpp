#include "staged_copies.h"

#include <filesystem>

namespace renfold::bench {

std::string StageCopies(const TempTree& tree, const std::string& folder, const std::string& binDir,
                        const std::vector<std::string>& names) {
  namespace fs = std::filesystem;
  const fs::path bin = fs::path(tree.Path(folder)) / "bin";
  fs::create_directories(bin);
  for (const std::string& name : names) {
    const fs::path from = fs::path(binDir) / name;
    if (fs::exists(from)) fs::copy_file(from, bin / name);
  }
  const fs::path library = fs::path(binDir) / ".." / "lib" / "renfold";
  if (fs::is_directory(library)) {
    const fs::path to = fs::path(tree.Path(folder)) / "lib" / "renfold";
    fs::create_directories(to);
    // The folder itself may be a link; the links inside it (the library's names) stay links.
    fs::copy(fs::canonical(library), to,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }
  return bin.string();
}

}  // namespace renfold::bench
