#pragma once

#include <sys/stat.h>

namespace renfold::host::linux_host {

// Two stats of the same inode. Where a file system numbers each hard link apart (sshfs) two
// names of one file compare different: callers that link must not take that as the proof that
// an entry is another one.
inline bool SameInode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace renfold::host::linux_host
