#pragma once

#include <sys/stat.h>

#include <string>

#include "console/host/linux/owned_fd.h"

namespace renfold::host::linux_host {

// A new name for the open inode itself. Without the right to link a descriptor directly, through
// its entry in /proc; where neither is possible the move is refused. 0 or errno.
int LinkOpened(int entry, int newDir, const char* newName);

// A name in the private place that one entry is taken under.
struct Slot {
  int dir = -1;
  std::string name;
  bool aside = false;   // a private name beside the old one, held by an empty file
  struct stat held {};  // that file
};

// Where the move by link takes the names that it removes or gives back, on the old name's file
// system and out of every other program's way: a folder ".renfold-PID-N" made for the move
// beside the old name (names renamed into it cannot meet anyone's entry), removed at the end
// while it is empty and still its own. Where the disk has no room for a folder, private names
// ".renfold-PID-N" beside the old one. Leftovers of killed runs are removed first where that
// loses nothing.
class PrivatePlace {
 public:
  explicit PrivatePlace(int parent);
  ~PrivatePlace();
  PrivatePlace(const PrivatePlace&) = delete;
  PrivatePlace& operator=(const PrivatePlace&) = delete;

  int Error() const { return error_; }

  // The name to take an entry under: in the folder its label; beside the old name a private
  // name held by an empty file made now, which the rename replaces. 0 or errno.
  int Reserve(const char* label, Slot& slot);

  // Gives back a reserved name that nothing was taken under: its empty file, while it is still
  // the one made.
  static void Unreserve(const Slot& slot);

  // What a second link of the open entry looks like where no other process reaches: whether
  // the file system gives each link of a file its own number. 0 or errno.
  int SeeLink(int entry, struct stat& seen);

 private:
  static int SeeLinkAt(int entry, int dir, const char* name, struct stat& seen);

  int parent_;
  std::string name_;
  OwnedFd folder_;
  bool made_ = false;
  unsigned next_ = 0;  // the next private name to try beside the old name
  int error_ = 0;
};

}  // namespace renfold::host::linux_host
