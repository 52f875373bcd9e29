#include "console/host/linux/dos_rename.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "console/host/cp437.h"

namespace renfold::host::linux_host {
namespace {

using dos_error::kAccessDenied;
using dos_error::kCurrentDirectory;
using dos_error::kFailOnCriticalError;
using dos_error::kFileNotFound;
using dos_error::kNotSameDevice;
using dos_error::kPathNotFound;
// Run-time errors of the critical-error callback.
constexpr int kPermissionDenied = 70;  // a write-protected disk
constexpr int kDeviceIoError = 57;

#ifdef RENAME_NOREPLACE
constexpr unsigned kNoReplace = RENAME_NOREPLACE;
#else
constexpr unsigned kNoReplace = 1;
#endif

RenameResult Refused(int code) {
  return {code, 0};
}
RenameResult Critical(int error) {
  return {kFailOnCriticalError, error};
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
      return Critical(kPermissionDenied);
    case EIO:
      return Critical(kDeviceIoError);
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
      return Critical(kDeviceIoError);
    default:
      return Refused(kAccessDenied);
  }
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperCased(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Upper(c);
  return out;
}

struct DosPath {
  char drive = 0;
  std::vector<std::string> names;  // code page 437; none for the drive's root
};

bool IsUsableName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("*?") == std::string_view::npos;
}

// Splits "D:\NAME\NAME"; nothing (path not found) for a name without a drive, an empty name, a
// "." or "..", or a wildcard. The name ends at a zero byte, as the system reads it.
std::optional<DosPath> ParseDosPath(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  if (text.size() < 2 || text[1] != ':') return std::nullopt;
  DosPath path{Upper(text[0]), {}};
  std::string_view rest = text.substr(2);
  if (!rest.empty() && IsSeparator(rest.front())) rest.remove_prefix(1);
  while (!rest.empty()) {
    std::size_t end = 0;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    const std::string_view name = rest.substr(0, end);
    if (!IsUsableName(name)) return std::nullopt;
    path.names.emplace_back(name);
    if (end == rest.size()) break;
    rest.remove_prefix(end + 1);
    if (rest.empty()) return std::nullopt;  // a separator at the end leaves an empty name
  }
  return path;
}

enum class Match { kFound, kMissing, kAmbiguous, kFailed };

struct Lookup {
  Match match = Match::kMissing;
  std::string hostName;
  int error = 0;  // errno for kFailed
};

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// The entries of a folder whose names, in code page 437 and upper-cased, equal the wanted name.
Lookup ScanFolder(int folder, const std::string& wanted) {
  OwnedFd listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!listing.Valid()) return {Match::kFailed, {}, errno};
  std::unique_ptr<DIR, DirCloser> dir(::fdopendir(listing.Get()));
  if (!dir) return {Match::kFailed, {}, errno};
  listing.Release();
  Lookup found;
  int matches = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) break;
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    const auto dosName = Utf8ToCp437Exact(name);
    if (!dosName || UpperCased(*dosName) != wanted) continue;
    if (++matches == 1) found.hostName = name;
  }
  if (errno != 0) return {Match::kFailed, {}, errno};
  if (matches > 1) return {Match::kAmbiguous, {}, 0};
  found.match = matches == 1 ? Match::kFound : Match::kMissing;
  return found;
}

// The host entry that a DOS name stands for in a folder.
Lookup FindEntry(int folder, std::string_view dosName) {
  std::string exact = Cp437ToUtf8(dosName);
  struct stat info {};
  if (::fstatat(folder, exact.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    return {Match::kFound, std::move(exact), 0};
  }
  if (errno != ENOENT) return {Match::kFailed, {}, errno};
  return ScanFolder(folder, UpperCased(dosName));
}

struct OpenedFolder {
  OwnedFd fd;
  std::optional<RenameResult> failure;
};

// Opens the folder that holds the last name of the path; every name before it must be a folder
// (a symbolic link is not followed).
OpenedFolder OpenParent(int drive, const std::vector<std::string>& names) {
  OpenedFolder opened{OwnedFd(::fcntl(drive, F_DUPFD_CLOEXEC, 0)), std::nullopt};
  if (!opened.fd.Valid()) opened.failure = FromLookupErrno(errno);
  for (std::size_t i = 0; !opened.failure && i + 1 < names.size(); ++i) {
    const Lookup step = FindEntry(opened.fd.Get(), names[i]);
    if (step.match != Match::kFound) {
      opened.failure = step.match == Match::kAmbiguous ? Refused(kAccessDenied)
                       : step.match == Match::kMissing ? Refused(kPathNotFound)
                                                       : FromLookupErrno(step.error);
      break;
    }
    OwnedFd next(::openat(opened.fd.Get(), step.hostName.c_str(),
                          O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.Valid()) opened.failure = FromLookupErrno(errno);
    opened.fd = std::move(next);
  }
  return opened;
}

bool SameFolder(int a, int b) {
  struct stat infoA {};
  struct stat infoB {};
  return ::fstat(a, &infoA) == 0 && ::fstat(b, &infoB) == 0 && infoA.st_dev == infoB.st_dev &&
         infoA.st_ino == infoB.st_ino;
}

// Where the file system refuses the no-replace flag: a folder goes over an empty folder made for
// it (making it fails when the name exists), anything else gets its new name as a hard link
// first. 0 or errno.
int MoveFolderOverPlaceholder(int oldDir, const char* oldName, int newDir, const char* newName) {
  if (::mkdirat(newDir, newName, 0700) != 0) return errno;
  if (::renameat(oldDir, oldName, newDir, newName) == 0) return 0;
  const int error = errno;
  ::unlinkat(newDir, newName, AT_REMOVEDIR);
  return error;
}

int MoveByLink(int oldDir, const char* oldName, int newDir, const char* newName) {
  if (::linkat(oldDir, oldName, newDir, newName, 0) != 0) return errno;
  if (::unlinkat(oldDir, oldName, 0) == 0) return 0;
  const int error = errno;
  ::unlinkat(newDir, newName, 0);
  return error;
}

}  // namespace

int SystemRenameAt2(int oldDir, const char* oldName, int newDir, const char* newName,
                    unsigned flags) {
#ifdef RENAME_NOREPLACE
  return ::renameat2(oldDir, oldName, newDir, newName, flags);
#else
  return static_cast<int>(::syscall(SYS_renameat2, oldDir, oldName, newDir, newName, flags));
#endif
}

DosRename::DosRename(const std::string& cDrive, const std::string& zDrive,
                     RenameAt2Function renameAt2)
    : cDrive_(::open(cDrive.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
      zDrive_(::open(zDrive.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
      renameAt2_(std::move(renameAt2)) {}

int DosRename::DriveFolder(char letter) const {
  if (letter == 'C') return cDrive_.Get();
  if (letter == 'Z') return zDrive_.Get();
  return -1;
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

  const OpenedFolder oldParent = OpenParent(oldDrive, oldPath->names);
  if (oldParent.failure) return *oldParent.failure;
  const Lookup oldEntry = FindEntry(oldParent.fd.Get(), oldPath->names.back());
  if (oldEntry.match == Match::kMissing) return Refused(kFileNotFound);
  if (oldEntry.match == Match::kAmbiguous) return Refused(kAccessDenied);
  if (oldEntry.match == Match::kFailed) return FromLookupErrno(oldEntry.error);

  if (newPath->names.empty()) return Refused(kAccessDenied);  // the root always exists
  const OpenedFolder newParent = OpenParent(newDrive, newPath->names);
  if (newParent.failure) return *newParent.failure;
  const Lookup newEntry = FindEntry(newParent.fd.Get(), newPath->names.back());
  if (newEntry.match == Match::kFailed) return FromLookupErrno(newEntry.error);
  if (newEntry.match != Match::kMissing) return Refused(kAccessDenied);

  struct stat info {};
  if (::fstatat(oldParent.fd.Get(), oldEntry.hostName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return FromRenameErrno(errno);
  }
  const bool isFolder = S_ISDIR(info.st_mode);
  // A folder keeps its parent; a file may move to another folder of the drive.
  if (isFolder && !SameFolder(oldParent.fd.Get(), newParent.fd.Get())) {
    return Refused(kAccessDenied);
  }
  return Move(oldParent.fd.Get(), oldEntry.hostName, newParent.fd.Get(),
              Cp437ToUtf8(newPath->names.back()), isFolder);
}

RenameResult DosRename::Move(int oldDir, const std::string& oldName, int newDir,
                             const std::string& newName, bool isFolder) const {
  if (renameAt2_(oldDir, oldName.c_str(), newDir, newName.c_str(), kNoReplace) == 0) return {};
  int error = errno;
  if (error == EINVAL || error == ENOSYS) {
    error = isFolder ? MoveFolderOverPlaceholder(oldDir, oldName.c_str(), newDir, newName.c_str())
                     : MoveByLink(oldDir, oldName.c_str(), newDir, newName.c_str());
  }
  return error == 0 ? RenameResult{} : FromRenameErrno(error);
}

}  // namespace renfold::host::linux_host
