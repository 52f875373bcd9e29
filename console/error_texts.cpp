#include "console/error_texts.h"

#include <array>
#include <utility>

namespace renfold::console {

std::string_view ErrorText(int number) {
  static constexpr std::array<std::pair<int, std::string_view>, 16> kTexts = {{
      {error::kIllegalFunctionCall, "Illegal function call"},
      {error::kOutOfStringSpace, "Out of string space"},
      {error::kDeviceTimeout, "Device timeout"},
      {error::kDeviceFault, "Device fault"},
      {error::kOutOfPaper, "Out of paper"},
      {error::kFileNotFound, "File not found"},
      {error::kDeviceIoError, "Device I/O error"},
      {error::kFileAlreadyExists, "File already exists"},
      {error::kInputPastEndOfFile, "Input past end of file"},
      {error::kBadFileName, "Bad file name"},
      {error::kDeviceUnavailable, "Device unavailable"},
      {error::kPermissionDenied, "Permission denied"},
      {error::kDiskNotReady, "Disk not ready"},
      {error::kDiskMediaError, "Disk-media error"},
      {error::kRenameAcrossDisks, "Rename across disks"},
      {error::kPathNotFound, "Path not found"},
  }};
  for (const auto& [n, text] : kTexts) {
    if (n == number) return text;
  }
  return "Unprintable error";
}

}  // namespace renfold::console
