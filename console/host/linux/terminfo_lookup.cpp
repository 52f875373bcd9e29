#include "console/host/linux/terminfo_lookup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/host/linux/owned_fd.h"

namespace renfold::host::linux_host {
namespace {

enum class Found : bool { No, Yes };

// The entry's bytes, at most the longest an entry may be. Only a regular file is read (a FIFO
// planted under the name would block the start); a file that is not there, or not readable, is
// not found.
Found ReadEntry(const std::string& path, std::string& entry) {
  const OwnedFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!file.Valid()) return Found::No;
  struct stat status {};
  if (::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) return Found::No;
  entry.resize(terminal::kLargestTerminfoEntry);
  std::size_t size = 0;
  while (size < entry.size()) {
    const ssize_t got = ::read(file.Get(), entry.data() + size, entry.size() - size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    size += static_cast<std::size_t>(got);
  }
  entry.resize(size);
  return Found::Yes;
}

}  // namespace

std::optional<int> TerminfoColours(const char* term, const terminal::TerminfoEnvironment& where) {
  if (term == nullptr) return std::nullopt;
  std::string entry;
  for (const std::string& folder : terminal::TerminfoFolders(where)) {
    const std::optional<std::string> path = terminal::TerminfoEntryPath(folder, term);
    if (!path) return std::nullopt;
    if (ReadEntry(*path, entry) == Found::Yes) return terminal::TerminfoColours(entry);
  }
  return std::nullopt;
}

std::optional<int> TerminfoColoursFromEnvironment(const char* term) {
  return TerminfoColours(term, {.terminfo = std::getenv("TERMINFO"),
                                .home = std::getenv("HOME"),
                                .terminfoDirs = std::getenv("TERMINFO_DIRS")});
}

}  // namespace renfold::host::linux_host
