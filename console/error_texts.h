#pragma once

#include <string_view>

namespace renfold::console {

// Numbers of the run-time errors that the console layer raises.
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
