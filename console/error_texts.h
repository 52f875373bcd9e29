#pragma once

#include <string_view>

namespace renfold::console {

// The run-time error numbers: those with a message text (ErrorText) and 11, the divide-error
// fault's, which has none. What raises them here: a refused rename, through the dialogue, 5, 53,
// 58, 64, 74 and 76; a hardware failure during the rename 70 or 57 (HardwareErrorNumber); a failed
// printer copy 57; the end of redirected input 62; exhausted memory for text 14; the divide-error
// fault 11; a colour out of range 5 (the dialogue sets none). 24, 25, 27, 68, 71 and 72 are named
// for their texts only: no failure of the host is reported as them.
namespace error {
inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kDivisionByZero = 11;
inline constexpr int kOutOfStringSpace = 14;
inline constexpr int kDeviceTimeout = 24;
inline constexpr int kDeviceFault = 25;
inline constexpr int kOutOfPaper = 27;
inline constexpr int kFileNotFound = 53;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kFileAlreadyExists = 58;
inline constexpr int kInputPastEndOfFile = 62;
inline constexpr int kBadFileName = 64;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kDiskMediaError = 72;
inline constexpr int kRenameAcrossDisks = 74;
inline constexpr int kPathNotFound = 76;
}  // namespace error

// The message text of an error number; "Unprintable error" for a number without one.
std::string_view ErrorText(int number);

}  // namespace renfold::console
