#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace renfold::app {

// The usage text that --help prints for the program of this name.
std::string UsageText(std::string_view program);
// The version line that --version prints: the name and the version of the banner.
std::string VersionLine(std::string_view program);

// Answers a command tail that is exactly "--help" or "--version": writes the text to standard
// output and gives the exit status (0; 1 when the text could not be written). Any other
// command tail is the dialogue's: nothing is done and nothing is returned.
std::optional<int> AnswerInfoRequest(int argc, const char* const* argv, std::string_view program);

}  // namespace renfold::app
