#include "console/host/linux/private_place.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "console/host/linux/entry_identity.h"
#include "console/host/linux/private_names.h"

namespace renfold::host::linux_host {
namespace {

// Private names tried before the move gives up: far more than stale ones can ever fill.
constexpr unsigned kPrivateNames = 100000;

}  // namespace

int LinkOpened(int entry, int newDir, const char* newName) {
  if (::linkat(entry, "", newDir, newName, AT_EMPTY_PATH) == 0) return 0;
  if (errno != ENOENT) return errno;
  const std::string procPath = "/proc/self/fd/" + std::to_string(entry);
  if (::linkat(AT_FDCWD, procPath.c_str(), newDir, newName, AT_SYMLINK_FOLLOW) == 0) return 0;
  return errno == ENOENT ? EACCES : errno;
}

PrivatePlace::PrivatePlace(int parent) : parent_(parent) {
  RemoveLeftovers(parent);
  for (unsigned number = 0; number < kPrivateNames; ++number) {
    name_ = PrivateName(number);
    if (::mkdirat(parent_, name_.c_str(), 0700) == 0) {
      error_ = 0;
      break;
    }
    error_ = errno;
    if (error_ == EEXIST) continue;
    // No room for a folder (or no more folders in this one): names of the move's own are still
    // safe, and a file or a link needs no block of its own.
    if (error_ == ENOSPC || error_ == EDQUOT || error_ == EMLINK) error_ = 0;
    return;
  }
  if (error_ != 0) return;  // every private name taken
  made_ = true;
  folder_ =
      OwnedFd(::openat(parent_, name_.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  error_ = folder_.Valid() ? 0 : errno;
}

PrivatePlace::~PrivatePlace() {
  if (!made_) return;
  // Only while the name is still this folder's: an empty folder of anyone else is left alone.
  struct stat own {};
  if (!folder_.Valid()) {
    ::unlinkat(parent_, name_.c_str(), AT_REMOVEDIR);  // made just now, never opened
  } else if (::fstat(folder_.Get(), &own) == 0 && IsNamed(parent_, name_.c_str(), own)) {
    ::unlinkat(parent_, name_.c_str(), AT_REMOVEDIR);
  }
}

int PrivatePlace::Reserve(const char* label, Slot& slot) {
  if (folder_.Valid()) {
    slot = {folder_.Get(), label};
    return 0;
  }
  for (; next_ < kPrivateNames; ++next_) {
    slot = {parent_, PrivateName(next_), true};
    const OwnedFd made(::openat(parent_, slot.name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (made.Valid()) return ::fstat(made.Get(), &slot.held) == 0 ? 0 : errno;
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

void PrivatePlace::Unreserve(const Slot& slot) {
  if (slot.aside && IsNamed(slot.dir, slot.name.c_str(), slot.held)) {
    ::unlinkat(slot.dir, slot.name.c_str(), 0);
  }
}

int PrivatePlace::SeeLink(int entry, struct stat& seen) {
  if (folder_.Valid()) return SeeLinkAt(entry, folder_.Get(), "probe", seen);
  for (; next_ < kPrivateNames; ++next_) {
    const int error = SeeLinkAt(entry, parent_, PrivateName(next_).c_str(), seen);
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

int PrivatePlace::SeeLinkAt(int entry, int dir, const char* name, struct stat& seen) {
  if (const int error = LinkOpened(entry, dir, name); error != 0) return error;
  const int error = ::fstatat(dir, name, &seen, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
  ::unlinkat(dir, name, 0);
  return error;
}

}  // namespace renfold::host::linux_host
