#include "console/host/linux/fat_lookup.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>

#include "console/host/cp437.h"
#include "console/host/linux/fat_names.h"
#include "console/host/linux/owned_fd.h"

namespace renfold::host::linux_host {
namespace {

constexpr std::size_t kMaxScanned = 2;  // an old and a new name in a shared folder

struct FatScanned {
  WantedName* name = nullptr;
  std::string upper;  // the DOS name in FatUpperName form
  int matches = 0;
  std::string matched;  // the host name of the first entry that is the name
};

std::string_view NameOf(const __fat_dirent& entry) {
  return {entry.d_name, std::min<std::size_t>(entry.d_reclen, sizeof entry.d_name - 1)};
}

// Lists every entry of a readable FAT folder with its short and long name (one entry a call)
// for the names in `scanned`; 0 or errno.
int ScanFatFolder(int listing, std::span<FatScanned> scanned) {
  std::array<__fat_dirent, 2> both{};
  for (;;) {
    const int got = ::ioctl(listing, VFAT_IOCTL_READDIR_BOTH, both.data());
    if (got < 0) return errno;
    if (got == 0) return 0;
    const std::string_view shortName = NameOf(both[0]);
    const std::string_view longName = NameOf(both[1]);
    if (shortName == "." || shortName == "..") continue;
    for (FatScanned& s : scanned) {
      if (!FatEntryIs(shortName, longName, s.upper) || ++s.matches > 1) continue;
      s.matched = longName.empty() ? shortName : longName;
    }
  }
}

void Settle(FatScanned& s, int error) {
  WantedName& name = *s.name;
  name.hostName.clear();
  name.folder.reset();
  name.error = error;
  name.onFatVolume = true;
  if (error != 0) {
    name.match = Match::kFailed;
  } else if (s.matches == 1) {
    name.match = Match::kFound;
    name.hostName = std::move(s.matched);
  } else {
    name.match = s.matches > 1 ? Match::kAmbiguous : Match::kMissing;
  }
}

}  // namespace

bool OnFatVolume(int folder) {
  struct statfs volume {};
  return ::fstatfs(folder, &volume) == 0 && volume.f_type == MSDOS_SUPER_MAGIC;
}

void LookUpFatNames(int folder, std::span<WantedName> names) {
  std::array<FatScanned, kMaxScanned> scanned{};
  const std::size_t count = std::min(names.size(), scanned.size());
  for (std::size_t i = 0; i < count; ++i) {
    scanned[i].name = &names[i];
    scanned[i].upper = FatUpperName(names[i].dosName);
  }
  const std::span<FatScanned> pass(scanned.data(), count);
  int error = ScanFatFolder(folder, pass);
  if (error == EBADF) {
    // Open only as a path: listed through a descriptor of its own.
    const OwnedFd listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    error = listing.Valid() ? ScanFatFolder(listing.Get(), pass) : errno;
  }
  for (FatScanned& s : pass) Settle(s, error);
}

std::optional<std::string> NewEntryName(const WantedName& looked, std::string_view name) {
  if (!looked.onFatVolume) return Cp437ToUtf8(name);
  return FatNewEntryName(name);
}

}  // namespace renfold::host::linux_host
