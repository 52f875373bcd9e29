// The least a scripted rename through a case-insensitive lookup can cost, in a static program:
// the replies read from standard input; from the current folder down, each folder of the path
// (argv[1], names separated by '/') opened and listed whole with getdents64 for the one entry
// whose name equals the wanted one without regard to ASCII case; the last folder listed once for
// the old name (argv[2]) and the new one (argv[3], which must be missing); one renameat2 that
// never replaces; the transcript (argv[4]) written to standard output in one piece.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t kListing = std::size_t{32} * 1024;  // as much as renfold reads per call

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

struct Wanted {
  explicit Wanted(std::string_view wanted) : name(wanted) {}
  std::string_view name;
  int matches = 0;
  std::string found;
};

// One pass over the folder's entries for both names; false on a read error.
bool List(int folder, Wanted& first, Wanted* second) {
  alignas(dirent64) static char buffer[kListing];
  for (;;) {
    const ssize_t got = ::getdents64(folder, buffer, sizeof buffer);
    if (got < 0) return false;
    if (got == 0) return true;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      at += entry->d_reclen;
      const std::string_view name(entry->d_name);
      if (SameIgnoringCase(name, first.name) && ++first.matches == 1) first.found = name;
      if (second != nullptr && SameIgnoringCase(name, second->name)) ++second->matches;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  char replies[4096];
  while (::read(STDIN_FILENO, replies, sizeof replies) > 0) {
  }
  int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::string_view path(argv[1]);
  while (!path.empty() && folder >= 0) {
    const std::size_t slash = path.find('/');
    Wanted next(path.substr(0, slash));
    path = slash == std::string_view::npos ? "" : path.substr(slash + 1);
    if (!List(folder, next, nullptr) || next.matches != 1) return 1;
    const int inner =
        ::openat(folder, next.found.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(folder);
    folder = inner;
  }
  if (folder < 0) return 1;
  Wanted old(argv[2]);
  Wanted added(argv[3]);
  if (!List(folder, old, &added) || old.matches != 1 || added.matches != 0) return 1;
  const std::size_t length = std::strlen(argv[4]);
  if (::write(STDOUT_FILENO, argv[4], length) != static_cast<ssize_t>(length)) return 1;
  return ::renameat2(folder, old.found.c_str(), folder, argv[3], RENAME_NOREPLACE) == 0 ? 0 : 1;
}
