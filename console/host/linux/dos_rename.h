#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "console/host/dos.h"
#include "console/host/linux/owned_fd.h"

namespace renfold::host::linux_host {

// renameat2(2): the directory descriptors, the names and the flags; -1 with errno on failure.
using RenameAt2Function = std::function<int(int oldDir, const char* oldName, int newDir,
                                            const char* newName, unsigned flags)>;

// The system's renameat2.
int SystemRenameAt2(int oldDir, const char* oldName, int newDir, const char* newName,
                    unsigned flags);

// The DOS file-rename service on the host's folders. Drive C: is one folder (the start
// directory), Z: another (the root of the file system); every other letter is no drive. A DOS name
// is resolved name by name from the drive's folder, without following symbolic links on the way:
// the entry with the same bytes (code page 437 turned into UTF-8) or else the one entry whose name
// in code page 437, a-z upper-cased, equals the DOS name upper-cased. Names are taken in their DOS
// form ("SOL." and "SOL " are SOL). Each folder is read at most once per request: where the two
// paths share folders, their names are looked up there together. The checks and their codes come
// in the order DOS makes them; an existing entry is never replaced. Where the file system refuses
// the no-replace flag a file is moved by a hard link (MoveFileByLink) and a folder is refused
// (code 5): nothing else renames a folder without a window in which another program's empty
// folder under the new name would be replaced.
class DosRename {
 public:
  // Opens drive C:'s folder now and Z:'s when it is first used; a folder that cannot be opened
  // leaves its drive absent (code 3).
  // renameAt2 is the system call to use (tests pass one that fails).
  explicit DosRename(const std::string& cDrive = ".", const std::string& zDrive = "/",
                     RenameAt2Function renameAt2 = SystemRenameAt2);

  // Both names are complete DOS names ("C:\GAMES\CARDS"), code page 437, without their zero.
  RenameResult Rename(std::string_view oldName, std::string_view newName) const;

 private:
  int DriveFolder(char letter) const;
  RenameResult Move(int oldDir, const std::string& oldName, int newDir, const std::string& newName,
                    bool isFolder) const;

  OwnedFd cDrive_;
  std::string zPath_;
  mutable OwnedFd zDrive_;
  mutable bool zOpened_ = false;
  RenameAt2Function renameAt2_;
};

}  // namespace renfold::host::linux_host
