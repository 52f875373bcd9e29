#pragma once

#include <string>
#include <string_view>

namespace renfold::host::linux_host {

// The names the move by link makes beside the old name: ".renfold-PID-N".
std::string PrivateName(unsigned number);

// Removes, from the folder (a descriptor that may be a path only), the private names left by
// runs that were killed (their process no longer exists, or had this process's own id) wherever
// that loses nothing: an empty private folder, or one holding only second links of files that
// keep another name; an empty private file or a second link of a file. Anything else stays for
// the user to look at.
void RemoveLeftovers(int folder);

}  // namespace renfold::host::linux_host
