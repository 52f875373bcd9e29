#include "console/host/linux/link_move.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "console/host/linux/entry_identity.h"
#include "console/host/linux/folder_placeholder.h"
#include "console/host/linux/held_signals.h"
#include "console/host/linux/owned_fd.h"
#include "console/host/linux/private_names.h"

namespace renfold::host::linux_host {
namespace {

// Private names tried before the move gives up: far more than stale ones can ever fill.
constexpr unsigned kPrivateNames = 100000;

// A new name for the open inode itself. Without the right to link a descriptor directly, through
// its entry in /proc; where neither is possible the move is refused.
int LinkOpened(int entry, int newDir, const char* newName) {
  if (::linkat(entry, "", newDir, newName, AT_EMPTY_PATH) == 0) return 0;
  if (errno != ENOENT) return errno;
  const std::string procPath = "/proc/self/fd/" + std::to_string(entry);
  if (::linkat(AT_FDCWD, procPath.c_str(), newDir, newName, AT_SYMLINK_FOLLOW) == 0) return 0;
  return errno == ENOENT ? EACCES : errno;
}

bool IsNamed(int dir, const char* name, const struct stat& identity) {
  struct stat named {};
  return ::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameInode(named, identity);
}

// A name in the private place that one entry is taken under.
struct Slot {
  int dir = -1;
  std::string name;
  bool aside = false;   // a private name beside the old one, held by an empty file
  struct stat held {};  // that file
};

// Where the move takes the names that it removes or gives back, on the old name's file system
// and out of every other program's way: a folder made for this move beside the old name (names
// renamed into it cannot meet anyone's entry), removed at the end while it is empty and still
// its own. Where the disk has no room for a folder, private names beside the old one.
class PrivatePlace {
 public:
  explicit PrivatePlace(int parent) : parent_(parent) {
    RemoveLeftovers(parent);
    for (unsigned number = 0; number < kPrivateNames; ++number) {
      name_ = PrivateName(number);
      if (::mkdirat(parent_, name_.c_str(), 0700) == 0) {
        error_ = 0;
        break;
      }
      error_ = errno;
      if (error_ == EEXIST) continue;
      // No room for a folder (or no more folders in this one): names of the move's own are
      // still safe, and a file or a link needs no block of its own.
      if (error_ == ENOSPC || error_ == EDQUOT || error_ == EMLINK) error_ = 0;
      return;
    }
    if (error_ != 0) return;  // every private name taken
    made_ = true;
    folder_ =
        OwnedFd(::openat(parent_, name_.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    error_ = folder_.Valid() ? 0 : errno;
  }
  ~PrivatePlace() {
    if (!made_) return;
    // Only while the name is still this folder's: an empty folder of anyone else is left alone.
    struct stat own {};
    if (!folder_.Valid()) {
      ::unlinkat(parent_, name_.c_str(), AT_REMOVEDIR);  // made just now, never opened
    } else if (::fstat(folder_.Get(), &own) == 0 && IsNamed(parent_, name_.c_str(), own)) {
      ::unlinkat(parent_, name_.c_str(), AT_REMOVEDIR);
    }
  }
  PrivatePlace(const PrivatePlace&) = delete;
  PrivatePlace& operator=(const PrivatePlace&) = delete;

  int Error() const { return error_; }

  // The name to take an entry under: in the folder its label; beside the old name a private
  // name held by an empty file made now, which the rename replaces. 0 or errno.
  int Reserve(const char* label, Slot& slot) {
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

  // Gives back a reserved name that nothing was taken under: its empty file, while it is still
  // the one made.
  static void Unreserve(const Slot& slot) {
    if (slot.aside && IsNamed(slot.dir, slot.name.c_str(), slot.held)) {
      ::unlinkat(slot.dir, slot.name.c_str(), 0);
    }
  }

  // What a second link of the open entry looks like where no other process reaches: whether
  // the file system gives each link of a file its own number. 0 or errno.
  int SeeLink(int entry, struct stat& seen) {
    if (folder_.Valid()) return SeeLinkAt(entry, folder_.Get(), "probe", seen);
    for (; next_ < kPrivateNames; ++next_) {
      const int error = SeeLinkAt(entry, parent_, PrivateName(next_).c_str(), seen);
      if (error != EEXIST) return error;
    }
    return EEXIST;
  }

 private:
  static int SeeLinkAt(int entry, int dir, const char* name, struct stat& seen) {
    if (const int error = LinkOpened(entry, dir, name); error != 0) return error;
    const int error = ::fstatat(dir, name, &seen, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
    ::unlinkat(dir, name, 0);
    return error;
  }

  int parent_;
  std::string name_;
  OwnedFd folder_;
  bool made_ = false;
  unsigned next_ = 0;  // the next private name to try beside the old name
  int error_ = 0;
};

// Puts an entry taken under the slot back under dir/name, without replacing what may have
// taken that name meanwhile (then it stays in the private place). A folder cannot be linked:
// it is renamed over a placeholder of its own.
void PutBack(const Slot& slot, const struct stat& taken, int dir, const char* name,
             const RenameAt2Function& renameAt2) {
  if (S_ISDIR(taken.st_mode)) {
    MoveFolderOverPlaceholder(slot.dir, slot.name.c_str(), dir, name, renameAt2);
  } else if (::linkat(slot.dir, slot.name.c_str(), dir, name, 0) == 0) {
    ::unlinkat(slot.dir, slot.name.c_str(), 0);
  }
}

// Removes dir/name if, taken into the private place, it is the inode `identity`; anything else
// is put back. 0 once removed; EACCES for an entry that is not `identity`; else errno.
int RemoveIfOwn(int dir, const char* name, const struct stat& identity, PrivatePlace& place,
                const char* label, const RenameAt2Function& renameAt2) {
  Slot slot;
  if (const int error = place.Reserve(label, slot); error != 0) return error;
  if (renameAt2(dir, name, slot.dir, slot.name.c_str(), 0) != 0) {
    const int error = errno;
    PrivatePlace::Unreserve(slot);
    return error;
  }
  struct stat taken {};
  const bool isOwn = ::fstatat(slot.dir, slot.name.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0 &&
                     SameInode(taken, identity);
  if (isOwn && ::unlinkat(slot.dir, slot.name.c_str(), 0) == 0) return 0;
  const int error = isOwn ? errno : EACCES;
  PutBack(slot, taken, dir, name, renameAt2);
  return error;
}

// What the new link is to be known by when it is taken back. Mostly the open inode itself; a
// file system that numbers each link apart (sshfs) shows another number under the new name,
// and so does a new name that another process replaced in the instant after the link: a link
// where nobody else reaches tells the two apart. 0, or errno with the new name left alone (it
// is not this move's own any more).
int IdentityOfLink(int entry, const struct stat& own, int newDir, const char* newName,
                   PrivatePlace& place, struct stat& linked) {
  if (::fstatat(newDir, newName, &linked, AT_SYMLINK_NOFOLLOW) != 0) return EACCES;  // gone
  if (SameInode(linked, own)) return 0;
  struct stat probe {};
  if (place.SeeLink(entry, probe) == 0 && SameInode(probe, own)) return EEXIST;  // replaced
  return 0;  // the file system numbers links apart: the new name is known by its own number
}

}  // namespace

int MoveFileByLink(int oldDir, const char* oldName, int newDir, const char* newName,
                   const RenameAt2Function& renameAt2) {
  const HeldSignals held;  // outlives the private place, whose removal ends the move
  OwnedFd entry(::openat(oldDir, oldName, O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!entry.Valid()) return errno;
  struct stat own {};
  if (::fstat(entry.Get(), &own) != 0) return errno;
  if (S_ISDIR(own.st_mode)) return EACCES;  // a folder has taken the name meanwhile
  PrivatePlace place(oldDir);
  if (place.Error() != 0) return place.Error();
  if (const int error = LinkOpened(entry.Get(), newDir, newName); error != 0) return error;
  struct stat linked {};
  if (const int error = IdentityOfLink(entry.Get(), own, newDir, newName, place, linked);
      error != 0) {
    return error;
  }
  // Closed before the old name is deleted: an NFS client keeps a name that is still open as a
  // hidden .nfsXXXX entry instead of removing it, and the private folder would stay behind.
  entry.Reset();
  const int error = RemoveIfOwn(oldDir, oldName, own, place, "old", renameAt2);
  if (error != 0) RemoveIfOwn(newDir, newName, linked, place, "new", renameAt2);
  return error;
}

}  // namespace renfold::host::linux_host
