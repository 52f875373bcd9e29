#pragma once

#include <functional>

namespace renfold::host::linux_host {

// renameat2(2): the directory descriptors, the names and the flags; -1 with errno on failure.
// Every rename of the rename service goes through one of these, the no-replace request and the
// plain renames of its fallbacks alike (tests pass one that fails or races).
using RenameAt2Function = std::function<int(int oldDir, const char* oldName, int newDir,
                                            const char* newName, unsigned flags)>;

// The system's renameat2.
int SystemRenameAt2(int oldDir, const char* oldName, int newDir, const char* newName,
                    unsigned flags);

}  // namespace renfold::host::linux_host
