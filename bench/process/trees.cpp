#include "trees.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace renfold::bench {

TempTree::TempTree() {
  char pattern[] = "/tmp/renfold-bench-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary folder");
  root_ = pattern;
}

TempTree::~TempTree() {
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

void TempTree::Folder(const std::string& relative) const {
  std::filesystem::create_directories(Path(relative));
}

void TempTree::WideFolder(const std::string& relative, int entries) const {
  Folder(relative);
  const int dir = ::open(Path(relative).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int i = 0; i < entries; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "entry%06d", i);
    const int fd = ::openat(dir, name, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
  }
  ::close(dir);
}

void TempTree::Write(const std::string& relative, const std::string& content) const {
  std::ofstream(Path(relative), std::ios::binary) << content;
}

}  // namespace renfold::bench
