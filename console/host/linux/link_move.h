#pragma once

namespace renfold::host::linux_host {

// Moves a file (anything but a folder) to its new name without the no-replace rename, for file
// systems that refuse that flag, and without ever replacing or deleting another entry: the entry
// open under the old name gets the new name as a hard link of that very inode (never of whatever
// the name meets later), and the old name is then taken into a private folder of its own and
// removed only once it is seen to be that inode. Whatever else it meets there is put back under
// its name (or, where that name has been taken meanwhile, left in the private folder). Signals
// sent meanwhile wait until the move is done. 0, or
// errno of the step that failed; after a failure both names are as they were.
int MoveFileByLink(int oldDir, const char* oldName, int newDir, const char* newName);

}  // namespace renfold::host::linux_host
