#pragma once

// The end-to-end tests own their descriptors with the program's own owner.
#include "console/host/linux/owned_fd.h"

namespace renfold::test {

using UniqueFd = host::linux_host::OwnedFd;

}  // namespace renfold::test
