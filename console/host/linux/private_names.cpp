#include "console/host/linux/private_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <memory>
#include <optional>
#include <vector>

#include "console/host/linux/owned_fd.h"

namespace renfold::host::linux_host {
namespace {

constexpr std::string_view kPrefix = ".renfold-";
constexpr std::size_t kListingBuffer = 8192;

// The process id of a private name, when the name is one.
std::optional<pid_t> MakerOf(std::string_view name) {
  if (!name.starts_with(kPrefix)) return std::nullopt;
  name.remove_prefix(kPrefix.size());
  pid_t pid = 0;
  const auto [afterPid, pidError] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (pidError != std::errc{} || pid <= 0 || afterPid == name.data() + name.size() ||
      *afterPid != '-') {
    return std::nullopt;
  }
  const char* number = afterPid + 1;
  unsigned n = 0;
  const auto [end, numberError] = std::from_chars(number, name.data() + name.size(), n);
  if (numberError != std::errc{} || end == number || end != name.data() + name.size()) {
    return std::nullopt;
  }
  return pid;
}

// A run that can no longer be working on its private names.
bool MakerIsGone(pid_t pid) {
  if (pid == ::getpid()) return true;  // an earlier process of this id: this one made none now
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// A regular file whose removal under this name loses nothing: another link keeps it, or it is
// empty.
bool LosesNothing(const struct stat& info) {
  return S_ISREG(info.st_mode) && (info.st_nlink > 1 || info.st_size == 0);
}

// The names in a folder that begin with the prefix, read from a descriptor of it opened for
// reading.
std::vector<std::string> NamesIn(int listing, std::string_view prefix = {}) {
  std::vector<std::string> names;
  // Off the stack, which may be small; new[] aligns for every fundamental type, dirent64 too.
  const auto buffer = std::make_unique_for_overwrite<char[]>(kListingBuffer);
  for (;;) {
    const ssize_t got = ::getdents64(listing, buffer.get(), kListingBuffer);
    if (got <= 0) return names;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer.get() + at);
      at += entry->d_reclen;
      const std::string_view name(entry->d_name);
      if (name != "." && name != ".." && name.starts_with(prefix)) names.emplace_back(name);
    }
  }
}

void RemoveLeftoverFolder(int parent, const std::string& name) {
  const OwnedFd folder(
      ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder.Valid()) return;
  const std::vector<std::string> inside = NamesIn(folder.Get());
  for (const std::string& entry : inside) {
    struct stat info {};
    if (::fstatat(folder.Get(), entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !LosesNothing(info)) {
      return;
    }
  }
  for (const std::string& entry : inside) ::unlinkat(folder.Get(), entry.c_str(), 0);
  ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);  // only while it is empty
}

}  // namespace

std::string PrivateName(unsigned number) {
  return std::string(kPrefix) + std::to_string(::getpid()) + "-" + std::to_string(number);
}

void RemoveLeftovers(int folder) {
  const OwnedFd listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!listing.Valid()) return;
  for (const std::string& name : NamesIn(listing.Get(), kPrefix)) {
    const auto maker = MakerOf(name);
    if (!maker || !MakerIsGone(*maker)) continue;
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      RemoveLeftoverFolder(folder, name);
    } else if (LosesNothing(info)) {
      ::unlinkat(folder, name.c_str(), 0);
    }
  }
}

}  // namespace renfold::host::linux_host
