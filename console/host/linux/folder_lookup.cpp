#include "console/host/linux/folder_lookup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "console/host/cp437.h"
#include "console/host/linux/dos_path.h"
#include "console/host/linux/owned_fd.h"

namespace renfold::host::linux_host {
namespace {

constexpr std::size_t kMaxScanned = 2;  // an old and a new name in a shared folder
constexpr std::size_t kListingBuffer =
    std::size_t{32} * 1024;  // directory entries per read, on the stack

void LookUpExactly(int folder, WantedName& name) {
  std::string exact = Cp437ToUtf8(name.dosName);
  struct stat info {};
  if (::fstatat(folder, exact.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    name.match = Match::kFound;
    name.hostName = std::move(exact);
    name.folder = S_ISDIR(info.st_mode);
  } else {
    name.match = errno == ENOENT ? Match::kMissing : Match::kFailed;
    name.error = errno == ENOENT ? 0 : errno;
  }
}

struct Scanned {
  WantedName* name;
  std::string upper;
  int matches = 0;
};

// One pass over the folder's entries for every name in `scanned`; 0 or errno.
int ScanFolder(int folder, std::span<Scanned> scanned) {
  const OwnedFd listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!listing.Valid()) return errno;
  alignas(dirent64) std::array<char, kListingBuffer> buffer;
  for (;;) {
    const ssize_t got = ::getdents64(listing.Get(), buffer.data(), buffer.size());
    if (got < 0) return errno;
    if (got == 0) return 0;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer.data() + at);
      at += entry->d_reclen;
      const std::string_view hostName(entry->d_name);
      for (Scanned& s : scanned) {
        if (!Utf8MatchesUpperCp437(hostName, s.upper)) continue;
        if (++s.matches > 1) continue;
        s.name->hostName = hostName;
        if (entry->d_type != DT_UNKNOWN) s.name->folder = entry->d_type == DT_DIR;
      }
    }
  }
}

}  // namespace

void LookUpNames(int folder, std::span<WantedName> names) {
  std::array<Scanned, kMaxScanned> scanned{};
  std::size_t count = 0;
  for (WantedName& name : names) {
    LookUpExactly(folder, name);
    if (name.match == Match::kMissing && count < scanned.size()) {
      scanned[count++] = Scanned{&name, UpperDosName(name.dosName)};
    }
  }
  if (count == 0) return;
  const std::span<Scanned> pass(scanned.data(), count);
  const int error = ScanFolder(folder, pass);
  for (Scanned& s : pass) {
    if (error != 0) {
      s.name->match = Match::kFailed;
      s.name->error = error;
    } else if (s.matches > 1) {
      s.name->match = Match::kAmbiguous;
    } else {
      s.name->match = s.matches == 1 ? Match::kFound : Match::kMissing;
    }
    if (s.name->match != Match::kFound) {
      s.name->hostName.clear();
      s.name->folder.reset();
    }
  }
}

}  // namespace renfold::host::linux_host
