#pragma once

#include "console/host/linux/rename_call.h"

namespace renfold::host::linux_host {

// Renames a folder where the file system refuses the no-replace rename, without ever replacing
// anything that has content. The new name is first made as an empty folder of this move's own
// (mkdirat is atomic on every file system, NFS included, and fails where the name exists), held
// open, and the folder is renamed over exactly that one: the kernel replaces a folder only while
// it is empty. Afterwards the placeholder's link count tells that it was the one replaced. Every
// failure removes the placeholder while it is still this move's own (and empty) and leaves both
// names as they were. Signals sent meanwhile wait until the move is done.
//
// The one window left: another process deletes the placeholder and makes an empty folder of its
// own under the name in the instant before the rename; that empty folder is then replaced (a
// folder with anything in it never is).
//
// 0, or errno of the step that failed (EEXIST: the new name is taken).
int MoveFolderOverPlaceholder(int oldDir, const char* oldName, int newDir, const char* newName,
                              const RenameAt2Function& renameAt2);

}  // namespace renfold::host::linux_host
