#pragma once

#include <string_view>

namespace renfold::dialogue::text {

inline constexpr std::string_view kTitle = "RENFOLD Directory Renaming Utility - Version 1.1";
inline constexpr std::string_view kNotice = "(C) 2026 The RENFOLD developers - MIT licence";
inline constexpr std::string_view kInvalidDrive = "Invalid drive specification.";
inline constexpr std::string_view kEnterOldPath =
    "Enter the complete path of the directory you wish to rename.";
inline constexpr std::string_view kOldExample =
    "For example: `C:\\GAMES\\CARDS' (without quotation marks)";
inline constexpr std::string_view kOldPrompt = "Directory (or Ctrl-C to quit):";
inline constexpr std::string_view kChosen = "The directory you have chosen to rename is `";
inline constexpr std::string_view kConfirmPrompt = "Is this correct (Y/N or Ctrl-C to quit)";
inline constexpr std::string_view kEnterNewPath = "Enter the complete path of the new directory.";
inline constexpr std::string_view kNewExample =
    "For example: `C:\\GAMES\\SOLITAIRE' (without quotation marks).";
inline constexpr std::string_view kNewPrompt = "Directory (or Ctrl-C to quit)";
inline constexpr std::string_view kWillBeRenamed = " will be renamed to ";
inline constexpr std::string_view kFinalPrompt = "Is this correct (Y/N)";
inline constexpr std::string_view kTooLong =
    "One or more directories in path exceed(s) 11 characters.";
inline constexpr std::string_view kDosMaximum = "DOS allows a maximum of 11 characters.";
inline constexpr std::string_view kRenamed = " renamed ";
inline constexpr std::string_view kRecovery = "Path not found.  Please reenter old directory.";

}  // namespace renfold::dialogue::text
