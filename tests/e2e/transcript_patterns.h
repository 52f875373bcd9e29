#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace renfold::test {

// A regular expression that matches the text literally.
std::string Literally(std::string_view text);

// Standard output matches the pattern as a whole; on failure both are shown with line ends
// and control bytes made visible.
testing::AssertionResult OutputMatchesPattern(const std::string& output,
                                              const std::string& pattern);

// Patterns of a redirected run's standard output: the banner, each question with its prompt,
// a reply as echoed, the result of renaming C:\GAMES\CARDS to C:\GAMES\SOLITAIRE and the fatal
// report of the end of input.
namespace transcript {
std::string Banner();
std::string AskOldPath();
std::string ConfirmOldPath();
std::string AskNewPath();
std::string ConfirmRename();
std::string Reply(std::string_view reply);
std::string Result();
std::string InputPastEnd();
// The whole run from the banner to the result line.
std::string WholeRun();
}  // namespace transcript

}  // namespace renfold::test
