#pragma once

#include <string>
#include <string_view>

#include "console/host/dos.h"
#include "console/host/linux/owned_fd.h"
#include "console/host/linux/rename_call.h"

namespace renfold::host::linux_host {

// The DOS file-rename service on the host's folders. Drive C: is one folder (the start
// directory), Z: another (the root of the file system); every other letter is no drive. A DOS name
// is resolved name by name from the drive's folder, without following symbolic links on the way:
// the entry with the same bytes (code page 437 turned into UTF-8) or else the one entry whose name
// in code page 437, a-z upper-cased, equals the DOS name upper-cased. Names are taken in their DOS
// form ("SOL." and "SOL " are SOL). Each folder is read at most once per request: where the two
// paths share folders, their names are looked up there together. The checks and their codes come
// in the order DOS makes them; an existing entry is never replaced. A name with a blank base
// (" .GIT") is no name on DOS: it reaches no host entry (".git") and is never made. Where the
// file system refuses the no-replace flag a folder is renamed over an empty placeholder folder
// of its own (MoveFolderOverPlaceholder) and a file is moved by a hard link (MoveFileByLink).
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
