#include "console/host/linux/link_move.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "console/host/linux/owned_fd.h"

namespace renfold::host::linux_host {
namespace {

// Holds back every signal sent to the process (an ending signal, the break key, a stop) while it
// lives, so that the move's steps and their clean-up run to the end; what arrived meanwhile is
// acted on when it goes. The faults of the program's own code stay deliverable.
class HeldSignals {
 public:
  HeldSignals() noexcept {
    sigset_t held;
    sigfillset(&held);
    for (const int fault : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS})
      sigdelset(&held, fault);
    held_ = ::pthread_sigmask(SIG_BLOCK, &held, &previous_) == 0;
  }
  ~HeldSignals() {
    if (held_) ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t previous_{};
  bool held_ = false;
};

bool SameInode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A folder made for this move next to the old name, on the same file system: names moved into it
// cannot meet an entry of anyone else. Removed at the end, if it is empty.
class PrivateFolder {
 public:
  explicit PrivateFolder(int parent) : parent_(parent) {
    constexpr int kAttempts = 8;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      name_ = ".renfold-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
      if (::mkdirat(parent_, name_.c_str(), 0700) == 0) {
        made_ = true;
        break;
      }
      error_ = errno;
      if (error_ != EEXIST) return;
    }
    if (!made_) return;
    folder_ =
        OwnedFd(::openat(parent_, name_.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    error_ = folder_.Valid() ? 0 : errno;
  }
  ~PrivateFolder() {
    if (!made_) return;
    // Only while the name is still this folder's: an empty folder of anyone else is left alone.
    struct stat own {};
    struct stat named {};
    if (!folder_.Valid()) {
      ::unlinkat(parent_, name_.c_str(), AT_REMOVEDIR);  // made just now, never opened
    } else if (::fstat(folder_.Get(), &own) == 0 &&
               ::fstatat(parent_, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
               SameInode(own, named)) {
      ::unlinkat(parent_, name_.c_str(), AT_REMOVEDIR);
    }
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  int Fd() const { return folder_.Get(); }
  int Error() const { return error_; }

 private:
  int parent_;
  std::string name_;
  OwnedFd folder_;
  bool made_ = false;
  int error_ = 0;
};

// A new name for the open inode itself. Without the right to link a descriptor directly, through
// its entry in /proc; where neither is possible the move is refused.
int LinkOpened(int entry, int newDir, const char* newName) {
  if (::linkat(entry, "", newDir, newName, AT_EMPTY_PATH) == 0) return 0;
  if (errno != ENOENT) return errno;
  const std::string procPath = "/proc/self/fd/" + std::to_string(entry);
  if (::linkat(AT_FDCWD, procPath.c_str(), newDir, newName, AT_SYMLINK_FOLLOW) == 0) return 0;
  return errno == ENOENT ? EACCES : errno;
}

// Removes dir/name if, taken into the private folder, it is the inode `own`; anything else is put
// back. 0 once removed; EACCES for an entry that is not `own`; else errno.
int RemoveIfOwn(int dir, const char* name, const struct stat& own, const PrivateFolder& folder,
                const char* slot) {
  if (::renameat(dir, name, folder.Fd(), slot) != 0) return errno;
  struct stat taken {};
  const bool isOwn =
      ::fstatat(folder.Fd(), slot, &taken, AT_SYMLINK_NOFOLLOW) == 0 && SameInode(taken, own);
  if (isOwn && ::unlinkat(folder.Fd(), slot, 0) == 0) return 0;
  const int error = isOwn ? errno : EACCES;
  // A name taken again meanwhile keeps its new entry; this one then stays in the private folder.
  if (::linkat(folder.Fd(), slot, dir, name, 0) == 0) ::unlinkat(folder.Fd(), slot, 0);
  return error;
}

}  // namespace

int MoveFileByLink(int oldDir, const char* oldName, int newDir, const char* newName) {
  const HeldSignals held;  // outlives the private folder, whose removal ends the move
  const OwnedFd entry(::openat(oldDir, oldName, O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!entry.Valid()) return errno;
  struct stat own {};
  if (::fstat(entry.Get(), &own) != 0) return errno;
  if (S_ISDIR(own.st_mode)) return EACCES;  // a folder has taken the name meanwhile
  const PrivateFolder folder(oldDir);
  if (folder.Fd() < 0) return folder.Error();
  if (const int error = LinkOpened(entry.Get(), newDir, newName); error != 0) return error;
  const int error = RemoveIfOwn(oldDir, oldName, own, folder, "old");
  if (error != 0) RemoveIfOwn(newDir, newName, own, folder, "new");
  return error;
}

}  // namespace renfold::host::linux_host
