#include "console/host/linux/folder_placeholder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "console/host/linux/entry_identity.h"
#include "console/host/linux/held_signals.h"
#include "console/host/linux/owned_fd.h"

namespace renfold::host::linux_host {
namespace {

// The empty folder made under the new name, held by a path descriptor (which opens nothing on a
// network or FUSE server). Removed when it goes, unless it was replaced, and only while the name
// still leads to it: rmdir removes it only while it is empty.
class Placeholder {
 public:
  Placeholder(int dir, const char* name) : dir_(dir), name_(name) {
    if (::mkdirat(dir, name, 0700) != 0) {
      error_ = errno;
      return;
    }
    made_ = true;
    held_ = OwnedFd(::openat(dir, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (held_.Valid() && ::fstat(held_.Get(), &identity_) != 0) {
      error_ = errno;
      held_.Reset();  // unknown by its identity: removed by its name, as one never opened
    } else if (!held_.Valid()) {
      error_ = errno;
    }
  }
  ~Placeholder() {
    if (!made_) return;
    if (!held_.Valid()) {
      ::unlinkat(dir_, name_, AT_REMOVEDIR);  // made just now, never opened
    } else if (StillNamed()) {
      ::unlinkat(dir_, name_, AT_REMOVEDIR);
    }
  }
  Placeholder(const Placeholder&) = delete;
  Placeholder& operator=(const Placeholder&) = delete;

  int Error() const { return error_; }

  // Whether the rename over it replaced it: its last link is gone (a file system that has let go
  // of a removed folder no longer finds it at all). Else whether the name is no longer its own
  // (another process moved it aside in the instant before; what was replaced was empty).
  bool GoneFromItsName() const {
    struct stat now {};
    if (::fstat(held_.Get(), &now) != 0) return errno == ENOENT || errno == ESTALE || !StillNamed();
    return now.st_nlink == 0 || !StillNamed();
  }

  // It has been replaced: nothing of it is left to remove.
  void Release() { made_ = false; }

 private:
  bool StillNamed() const { return IsNamed(dir_, name_, identity_); }

  int dir_;
  const char* name_;
  OwnedFd held_;
  struct stat identity_ {};
  bool made_ = false;
  int error_ = 0;
};

}  // namespace

int MoveFolderOverPlaceholder(int oldDir, const char* oldName, int newDir, const char* newName,
                              const RenameAt2Function& renameAt2) {
  const HeldSignals held;  // outlives the placeholder, whose removal ends a failed move
  Placeholder placeholder(newDir, newName);
  if (placeholder.Error() != 0) return placeholder.Error();
  if (renameAt2(oldDir, oldName, newDir, newName, 0) != 0) return errno;
  if (!placeholder.GoneFromItsName()) return EACCES;  // answered done, yet the name is unchanged
  placeholder.Release();
  return 0;
}

}  // namespace renfold::host::linux_host
