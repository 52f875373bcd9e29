#pragma once

#include <span>

#include "console/host/linux/wanted_name.h"

namespace renfold::host::linux_host {

// Looks up at most two DOS names together in one pass over a folder's entries, read from a
// directory descriptor opened for reading (from its start: a descriptor is listed once). A name
// is the entry with its own bytes (code page 437 turned into UTF-8) when there is one, else the
// one entry whose name, converted to code page 437 and with a-z upper-cased, equals the name
// upper-cased (two or more: ambiguous). Host names that do not convert are not seen; a name
// with a blank base (".GIT" from " .GIT") finds none. A folder open only as a path (O_PATH) is
// searched by each name's own bytes first, and listed through a descriptor of its own for the
// names not found so. The pass allocates nothing per entry.
void LookUpNames(int folder, std::span<WantedName> names);

}  // namespace renfold::host::linux_host
