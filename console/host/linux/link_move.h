#pragma once

#include "console/host/linux/rename_call.h"

namespace renfold::host::linux_host {

// Moves a file (anything but a folder) to its new name without the no-replace rename, for file
// systems that refuse that flag, and without ever replacing or deleting another entry: the entry
// open under the old name gets the new name as a hard link of that very inode (never of whatever
// the name meets later), and the old name is then taken into a private place and removed only
// once it is seen to be that inode. Whatever else it meets there is put back under its name (a
// folder too), or, where that name has been taken meanwhile, left in the private place. The
// private place is a folder ".renfold-PID-N" beside the old name; where the disk has no room for
// a folder, names ".renfold-PID-N" beside it, each first made as an empty file of the move's own
// and renamed over. Leftovers of killed runs are removed first where that loses nothing. Signals
// sent meanwhile wait until the move is done. The renames go through renameAt2 (flags 0).
// 0, or errno of the step that failed; after a failure both names are as they were.
int MoveFileByLink(int oldDir, const char* oldName, int newDir, const char* newName,
                   const RenameAt2Function& renameAt2);

}  // namespace renfold::host::linux_host
