#include "console/host/linux/folder_lookup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "console/host/cp437.h"
#include "console/host/linux/dos_path.h"
#include "console/host/linux/fat_lookup.h"
#include "console/host/linux/owned_fd.h"

namespace renfold::host::linux_host {
namespace {

constexpr std::size_t kMaxScanned = 2;  // an old and a new name in a shared folder
// Directory entries per read. Off the stack: the program must run under a small stack limit.
// Small enough to be taken from the heap the C library made at the start, and given back to it
// without the heap shrinking: a larger buffer grows the heap and shrinks it again, two system
// calls that split and join its mapping, for every lookup of a few entries.
constexpr std::size_t kListingBuffer = std::size_t{32} * 1024;

// A name looked for in one pass over a folder: by its own bytes and case-insensitively.
struct Scanned {
  WantedName* name = nullptr;
  std::string exact;  // the DOS name's own bytes, in UTF-8
  std::string upper;  // the DOS name upper-cased, to compare converted host names with
  bool exactSeen = false;
  std::optional<bool> exactFolder;
  int matches = 0;  // host names that match case-insensitively
  std::string matched;
  std::optional<bool> matchedFolder;
};

std::optional<bool> IsFolder(const dirent64& entry) {
  if (entry.d_type == DT_UNKNOWN) return std::nullopt;
  return entry.d_type == DT_DIR;
}

void See(const dirent64& entry, std::string_view hostName, Scanned& s) {
  if (hostName == s.exact) {
    s.exactSeen = true;
    s.exactFolder = IsFolder(entry);
  }
  if (!Utf8MatchesUpperCp437(hostName, s.upper) || ++s.matches > 1) return;
  s.matched = hostName;
  s.matchedFolder = IsFolder(entry);
}

// One pass over the entries of a readable directory descriptor (read from its start: a
// descriptor is listed once) for every name in `scanned`; 0 or errno.
int ScanFolder(int listing, std::span<Scanned> scanned) {
  // new[] aligns for every fundamental type, dirent64 included.
  const auto buffer = std::make_unique_for_overwrite<char[]>(kListingBuffer);
  for (;;) {
    const ssize_t got = ::getdents64(listing, buffer.get(), kListingBuffer);
    if (got < 0) return errno;
    if (got == 0) return 0;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer.get() + at);
      at += entry->d_reclen;
      const std::string_view hostName(entry->d_name);
      for (Scanned& s : scanned) See(*entry, hostName, s);
    }
  }
}

void Settle(const Scanned& s, int error) {
  WantedName& name = *s.name;
  name.hostName.clear();
  name.folder.reset();
  name.error = 0;
  if (error != 0) {
    name.match = Match::kFailed;
    name.error = error;
  } else if (s.exactSeen) {
    name.match = Match::kFound;
    name.hostName = s.exact;
    name.folder = s.exactFolder;
  } else if (s.matches == 1) {
    name.match = Match::kFound;
    name.hostName = s.matched;
    name.folder = s.matchedFolder;
  } else {
    name.match = s.matches > 1 ? Match::kAmbiguous : Match::kMissing;
  }
}

// A folder open only as a path (one that may be searched but not read): each name by its own
// bytes first, then the ones not found so in a listing of the folder opened for reading.
void LookUpInPathOnly(int folder, std::span<Scanned> scanned) {
  std::array<Scanned*, kMaxScanned> unseen{};
  std::size_t count = 0;
  for (Scanned& s : scanned) {
    struct stat info {};
    if (::fstatat(folder, s.exact.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
      s.exactSeen = true;
      s.exactFolder = S_ISDIR(info.st_mode);
      Settle(s, 0);
    } else if (errno != ENOENT) {
      Settle(s, errno);
    } else {
      unseen[count++] = &s;
    }
  }
  if (count == 0) return;
  const OwnedFd listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::array<Scanned, kMaxScanned> pass{};
  for (std::size_t i = 0; i < count; ++i) pass[i] = std::move(*unseen[i]);
  const std::span<Scanned> listed(pass.data(), count);
  const int error = listing.Valid() ? ScanFolder(listing.Get(), listed) : errno;
  for (const Scanned& s : listed) Settle(s, error);
}

}  // namespace

void LookUpNames(int folder, std::span<WantedName> names) {
  if (OnFatVolume(folder)) return LookUpFatNames(folder, names);  // the volume's own DOS names
  std::array<Scanned, kMaxScanned> scanned{};
  std::size_t count = 0;
  for (WantedName& name : names.first(std::min(names.size(), scanned.size()))) {
    if (HasBlankBase(name.dosName)) {
      name = WantedName(name.dosName);  // no DOS name: it finds no entry, the hidden ones least
      continue;
    }
    scanned[count].name = &name;
    scanned[count].exact = Cp437ToUtf8(name.dosName);
    scanned[count].upper = UpperDosName(name.dosName);
    ++count;
  }
  if (count == 0) return;
  const std::span<Scanned> pass(scanned.data(), count);
  const int error = ScanFolder(folder, pass);
  if (error == EBADF) return LookUpInPathOnly(folder, pass);
  for (const Scanned& s : pass) Settle(s, error);
}

}  // namespace renfold::host::linux_host
