#pragma once

#include <string>
#include <vector>

#include "trees.h"

namespace renfold::bench {

// Copies of the measured programs and peers, made alike in a folder of a temporary tree: the
// files in `names` from `binDir` into <tree>/<folder>/bin, and the shared program's library
// folder (../lib/renfold beside binDir, found there through the program's run path) into
// <tree>/<folder>/lib/renfold. A linker's fresh output runs slower than a copy of itself (with
// the same page faults and system calls), and the more so the bigger it is, so that measuring
// build outputs would weigh on one side of a comparison; copies put every side in the same state.
// Returns the folder of the copied programs.
std::string StageCopies(const TempTree& tree, const std::string& folder, const std::string& binDir,
                        const std::vector<std::string>& names);

}  // namespace renfold::bench
