#pragma once

#include "console/host/dos.h"

namespace renfold::console {

// The run-time error number a hardware failure raises: a write-protected disk is "Permission
// denied", any other failure of the device "Device I/O error". 0 for none.
int HardwareErrorNumber(host::HardwareFailure failure);

}  // namespace renfold::console
