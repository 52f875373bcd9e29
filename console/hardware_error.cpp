#include "console/hardware_error.h"

#include "console/error_texts.h"

namespace renfold::console {

int HardwareErrorNumber(host::HardwareFailure failure) {
  switch (failure) {
    case host::HardwareFailure::kNone:
      return 0;
    case host::HardwareFailure::kWriteProtected:
      return error::kPermissionDenied;
    case host::HardwareFailure::kDeviceFailure:
      return error::kDeviceIoError;
  }
  return error::kDeviceIoError;
}

}  // namespace renfold::console
