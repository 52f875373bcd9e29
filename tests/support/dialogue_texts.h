#pragma once

// The dialogue's texts and colours as the tests expect them on the screen and in the output. The
// tests keep their own copy, apart from the program's, so that a changed text fails them.
#include <string_view>

namespace renfold::test {

// The colours of the dialogue's messages (PC colour numbers).
inline constexpr int kCyan = 3;
inline constexpr int kMagenta = 5;
inline constexpr int kLightBlue = 9;
inline constexpr int kLightGreen = 10;
inline constexpr int kLightRed = 12;
inline constexpr int kLightMagenta = 13;
inline constexpr int kYellow = 14;
inline constexpr int kBrightWhite = 15;

inline constexpr std::string_view kTitle = "RENFOLD Directory Renaming Utility - Version 1.1";
// The four prompts, each with the "? " that the prompted read adds.
inline constexpr std::string_view kOldPathPrompt = "Directory (or Ctrl-C to quit):? ";
inline constexpr std::string_view kConfirmOld = "Is this correct (Y/N or Ctrl-C to quit)? ";
inline constexpr std::string_view kNewPathPrompt = "Directory (or Ctrl-C to quit)? ";
inline constexpr std::string_view kConfirmFinal = "Is this correct (Y/N)? ";
inline constexpr std::string_view kRecovery = "Path not found.  Please reenter old directory.";
inline constexpr std::string_view kHitAnyKey = "Hit any key to return to system";

}  // namespace renfold::test
