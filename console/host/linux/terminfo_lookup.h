#pragma once

#include <optional>

#include "console/host/terminal/terminfo_entry.h"

namespace renfold::host::linux_host {

// The number of colours of the terminal's terminfo entry: the first entry of that name found in
// the folders terminfo(5) names (terminal::TerminfoFolders) decides. Nothing when none is found,
// when it says nothing of colours, or for a name that cannot be an entry's.
std::optional<int> TerminfoColours(const char* term, const terminal::TerminfoEnvironment& where);

// The same, searched as the environment (TERMINFO, HOME, TERMINFO_DIRS) says.
std::optional<int> TerminfoColoursFromEnvironment(const char* term);

}  // namespace renfold::host::linux_host
