#include "console/host/linux/link_move.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "console/host/linux/entry_identity.h"
#include "console/host/linux/folder_placeholder.h"
#include "console/host/linux/held_signals.h"
#include "console/host/linux/owned_fd.h"
#include "console/host/linux/private_place.h"

namespace renfold::host::linux_host {
namespace {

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
