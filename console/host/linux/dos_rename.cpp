#include "console/host/linux/dos_rename.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <span>
#include <vector>

#include "console/host/linux/dos_path.h"
#include "console/host/linux/fat_lookup.h"
#include "console/host/linux/folder_lookup.h"
#include "console/host/linux/folder_placeholder.h"
#include "console/host/linux/link_move.h"

namespace renfold::host::linux_host {
namespace {

using dos_error::kAccessDenied;
using dos_error::kCurrentDirectory;
using dos_error::kFailOnCriticalError;
using dos_error::kFileNotFound;
using dos_error::kNotSameDevice;
using dos_error::kPathNotFound;

RenameResult Refused(int code) {
  return {code, HardwareFailure::kNone};
}
RenameResult Critical(HardwareFailure failure) {
  return {kFailOnCriticalError, failure};
}

// The DOS answer for a failed rename request.
RenameResult FromRenameErrno(int error) {
  switch (error) {
    case ENOENT:
      return Refused(kFileNotFound);
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return Refused(kPathNotFound);
    case EXDEV:
      return Refused(kNotSameDevice);
    case EROFS:
      return Critical(HardwareFailure::kWriteProtected);
    case EIO:
      return Critical(HardwareFailure::kDeviceFailure);
    default:
      return Refused(kAccessDenied);
  }
}

// The DOS answer for a folder on the way that cannot be looked into.
RenameResult FromLookupErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return Refused(kPathNotFound);
    case EIO:
      return Critical(HardwareFailure::kDeviceFailure);
    default:
      return Refused(kAccessDenied);
  }
}

// One of the two paths of a request on its way down from the drive: the folder it stands in and
// the name to look up there next; the last name's lookup once it has got there.
struct Walk {
  explicit Walk(const std::vector<std::string>& pathNames, int drive)
      : names(pathNames), folder(drive) {}
  bool Done() const { return depth == names.size(); }
  bool AtEntry() const { return depth + 1 == names.size(); }
  std::string_view Next() const { return names[depth]; }

  const std::vector<std::string>& names;
  int folder;     // the folder it stands in
  OwnedFd owned;  // that folder, unless it is the drive's or the other walk's
  std::size_t depth = 0;
  WantedName entry;  // the lookup of the last name
};

RenameResult FromComponent(const WantedName& found) {
  switch (found.match) {
    case Match::kMissing:
      return Refused(kPathNotFound);
    case Match::kAmbiguous:
      return Refused(kAccessDenied);
    case Match::kFailed:
      return FromLookupErrno(found.error);
    case Match::kFound:
      break;
  }
  return {};
}

// A folder on the way, opened for reading so that the descriptor that leads on is also the one
// its entries are listed from; one that may be searched but not read is opened as a path only.
OwnedFd OpenFolder(int parent, const char* name) {
  constexpr int kFlags = O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  OwnedFd folder(::openat(parent, name, O_RDONLY | kFlags));
  if (!folder.Valid() && errno == EACCES) folder = OwnedFd(::openat(parent, name, O_PATH | kFlags));
  return folder;
}

// Takes the walk past the name just looked up in its folder: the last name is kept as the
// entry; a folder on the way is opened (a symbolic link is not followed). Nothing, or why the
// path is refused.
std::optional<RenameResult> Pass(Walk& walk, const WantedName& found, OwnedFd& next) {
  ++walk.depth;
  if (walk.Done()) {
    walk.entry = found;
    return std::nullopt;
  }
  if (found.match != Match::kFound) return FromComponent(found);
  next = OpenFolder(walk.folder, found.hostName.c_str());
  if (!next.Valid()) return FromLookupErrno(errno);
  return std::nullopt;
}

std::optional<RenameResult> StepAlone(Walk& walk) {
  WantedName found(walk.Next());
  LookUpNames(walk.folder, std::span(&found, 1));
  OwnedFd next;
  if (auto failure = Pass(walk, found, next)) return failure;
  if (next.Valid()) {
    walk.owned = std::move(next);
    walk.folder = walk.owned.Get();
  }
  return std::nullopt;
}

std::optional<RenameResult> WalkAlone(Walk& walk) {
  while (!walk.Done()) {
    if (auto failure = StepAlone(walk)) return failure;
  }
  return std::nullopt;
}

// The result of walking both paths, the old one's refusal first: DOS checks the old path before
// the new one.
struct BothWalks {
  std::optional<RenameResult> oldFailure;
  std::optional<RenameResult> newFailure;
};

// Walks both paths while they stand in the same folder: each folder is looked into once for
// both, and the two take the same folder on as long as their names agree.
BothWalks WalkTogether(Walk& oldWalk, Walk& newWalk) {
  BothWalks result;
  while (!oldWalk.Done() && !newWalk.Done() && oldWalk.folder == newWalk.folder) {
    const bool sameName = UpperDosName(oldWalk.Next()) == UpperDosName(newWalk.Next());
    std::array<WantedName, 2> found{WantedName{oldWalk.Next()}, WantedName{newWalk.Next()}};
    LookUpNames(oldWalk.folder, std::span(found.data(), sameName ? 1 : 2));
    if (sameName) found[1] = found[0];
    const bool together = sameName && !oldWalk.AtEntry() && !newWalk.AtEntry();
    OwnedFd oldNext;
    OwnedFd newNext;
    result.oldFailure = Pass(oldWalk, found[0], oldNext);
    if (result.oldFailure) return result;
    if (together) {
      ++newWalk.depth;  // the same folder as the old path's next one
    } else {
      result.newFailure = Pass(newWalk, found[1], newNext);
    }
    if (oldNext.Valid()) {
      // The new path may stay in the folder the old one leaves: it takes that folder over.
      if (!together && !newNext.Valid() && newWalk.folder == oldWalk.folder) {
        newWalk.owned = std::move(oldWalk.owned);
      }
      oldWalk.owned = std::move(oldNext);
      oldWalk.folder = oldWalk.owned.Get();
    }
    if (together) {
      newWalk.owned.Reset();
      newWalk.folder = oldWalk.folder;
    } else if (newNext.Valid()) {
      newWalk.owned = std::move(newNext);
      newWalk.folder = newWalk.owned.Get();
    }
    if (result.newFailure) break;
  }
  if (!result.oldFailure) result.oldFailure = WalkAlone(oldWalk);
  return result;
}

bool SameFolder(int a, int b) {
  struct stat infoA {};
  struct stat infoB {};
  return ::fstat(a, &infoA) == 0 && ::fstat(b, &infoB) == 0 && infoA.st_dev == infoB.st_dev &&
         infoA.st_ino == infoB.st_ino;
}

}  // namespace

int SystemRenameAt2(int oldDir, const char* oldName, int newDir, const char* newName,
                    unsigned flags) {
  // The plain rename by its own call: it is there on every kernel and file system.
  if (flags == 0) return ::renameat(oldDir, oldName, newDir, newName);
  return ::renameat2(oldDir, oldName, newDir, newName, flags);
}

DosRename::DosRename(const std::string& cDrive, const std::string& zDrive,
                     RenameAt2Function renameAt2)
    : cDrive_(::open(cDrive.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
      zPath_(zDrive),
      renameAt2_(std::move(renameAt2)) {}

int DosRename::DriveFolder(char letter) const {
  if (letter == 'C') return cDrive_.Get();
  if (letter != 'Z') return -1;
  if (!zOpened_) {
    zDrive_ = OwnedFd(::open(zPath_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    zOpened_ = true;
  }
  return zDrive_.Get();
}

RenameResult DosRename::Rename(std::string_view oldName, std::string_view newName) const {
  const auto oldPath = ParseDosPath(oldName);
  const auto newPath = ParseDosPath(newName);
  if (!oldPath || !newPath) return Refused(kPathNotFound);
  const int oldDrive = DriveFolder(oldPath->drive);
  const int newDrive = DriveFolder(newPath->drive);
  if (oldDrive < 0 || newDrive < 0) return Refused(kPathNotFound);
  if (oldPath->drive != newPath->drive) return Refused(kNotSameDevice);
  if (oldPath->names.empty()) return Refused(kCurrentDirectory);

  // The drive's folder afresh for this request: each descriptor is listed once, from its start.
  const OwnedFd root = OpenFolder(oldDrive, ".");
  const int start = root.Valid() ? root.Get() : oldDrive;
  Walk oldWalk(oldPath->names, start);
  Walk newWalk(newPath->names, start);
  const BothWalks walked = WalkTogether(oldWalk, newWalk);
  if (walked.oldFailure) return *walked.oldFailure;
  const WantedName& oldEntry = oldWalk.entry;
  if (oldEntry.match == Match::kMissing) return Refused(kFileNotFound);
  if (oldEntry.match == Match::kAmbiguous) return Refused(kAccessDenied);
  if (oldEntry.match == Match::kFailed) return FromLookupErrno(oldEntry.error);

  if (newPath->names.empty()) return Refused(kAccessDenied);  // the root always exists
  if (walked.newFailure) return *walked.newFailure;
  if (const auto failure = WalkAlone(newWalk)) return *failure;
  const WantedName& newEntry = newWalk.entry;
  if (newEntry.match == Match::kFailed) return FromLookupErrno(newEntry.error);
  if (newEntry.match != Match::kMissing) return Refused(kAccessDenied);
  if (HasBlankBase(newPath->names.back())) return Refused(kPathNotFound);  // no name to make

  bool isFolder = false;
  if (oldEntry.folder) {
    isFolder = *oldEntry.folder;
  } else {
    struct stat info {};
    if (::fstatat(oldWalk.folder, oldEntry.hostName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      return FromRenameErrno(errno);
    }
    isFolder = S_ISDIR(info.st_mode);
  }
  // A folder keeps its parent; a file may move to another folder of the drive.
  if (isFolder && oldWalk.folder != newWalk.folder && !SameFolder(oldWalk.folder, newWalk.folder)) {
    return Refused(kAccessDenied);
  }
  const auto newHostName = NewEntryName(newEntry, newPath->names.back());
  if (!newHostName) return Refused(kAccessDenied);  // a FAT volume would give it another name
  return Move(oldWalk.folder, oldEntry.hostName, newWalk.folder, *newHostName, isFolder);
}

RenameResult DosRename::Move(int oldDir, const std::string& oldName, int newDir,
                             const std::string& newName, bool isFolder) const {
  if (renameAt2_(oldDir, oldName.c_str(), newDir, newName.c_str(), RENAME_NOREPLACE) == 0) {
    return {};
  }
  int error = errno;
  // The file system refuses the flag (FUSE file systems that do not pass it on, 9p, NFS; the C
  // library reports a kernel without the call so too). A plain rename would replace an empty
  // folder or a file that another process puts under the new name meanwhile, so each kind has a
  // way that never replaces anything with content. Neither can keep another process from making
  // a look-alike name ("deck" beside "DECK") on a case-sensitive file system in that time: DOS
  // names are compared without case here, the file system does not, and no check before the
  // rename could close that window; it refuses nothing and loses nothing.
  if (error == EINVAL) {
    const char* from = oldName.c_str();
    const char* to = newName.c_str();
    error = isFolder ? MoveFolderOverPlaceholder(oldDir, from, newDir, to, renameAt2_)
                     : MoveFileByLink(oldDir, from, newDir, to, renameAt2_);
  }
  return error == 0 ? RenameResult{} : FromRenameErrno(error);
}

}  // namespace renfold::host::linux_host
