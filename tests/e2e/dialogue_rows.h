#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "screen_expectation.h"

namespace renfold::e2e {

// The colours of the dialogue's messages (PC colour numbers).
inline constexpr int kCyan = 3;
inline constexpr int kMagenta = 5;
inline constexpr int kLightBlue = 9;
inline constexpr int kLightGreen = 10;
inline constexpr int kLightRed = 12;
inline constexpr int kLightMagenta = 13;
inline constexpr int kYellow = 14;
inline constexpr int kBrightWhite = 15;

// Rows and prompts of the dialogue that several end-to-end tests expect on the screen.
inline constexpr std::string_view kOldPathPrompt = "Directory (or Ctrl-C to quit):? ";
inline constexpr std::string_view kConfirmOld = "Is this correct (Y/N or Ctrl-C to quit)? ";
inline constexpr std::string_view kNewPathPrompt = "Directory (or Ctrl-C to quit)? ";
inline constexpr std::string_view kConfirmFinal = "Is this correct (Y/N)? ";
inline constexpr std::string_view kRecovery = "Path not found.  Please reenter old directory.";
// Row of the first old-path prompt when the command line is empty.
inline constexpr int kOldPathPromptRow = 6;
inline constexpr std::string_view kHitAnyKey = "Hit any key to return to system";

// The title line and the notice line, in light blue.
std::vector<ExpectedRow> BannerRows();
// The blank line, the two lines of instructions and the old-path prompt followed by a reply.
std::vector<ExpectedRow> OldPathQuestionRows(std::string_view reply = "");
// Rows one after the other.
std::vector<ExpectedRow> Join(std::initializer_list<std::vector<ExpectedRow>> parts);

}  // namespace renfold::e2e
