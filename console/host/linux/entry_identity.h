#pragma once

#include <fcntl.h>
#include <sys/stat.h>

namespace renfold::host::linux_host {

// Two stats of the same inode. Where a file system numbers each hard link apart (sshfs) two
// names of one file compare different: callers that link must not take that as the proof that
// an entry is another one.
inline bool SameInode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// dir/name (not followed) is still the inode `identity`: an entry of this program's own that
// another process may have moved away or replaced meanwhile.
inline bool IsNamed(int dir, const char* name, const struct stat& identity) {
  struct stat named {};
  return ::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameInode(named, identity);
}

}  // namespace renfold::host::linux_host
