#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "screen_expectation.h"
#include "tests/support/dialogue_texts.h"

namespace renfold::test {

// Row of the first old-path prompt when the command line is empty.
inline constexpr int kOldPathPromptRow = 6;

// The title line and the notice line, in light blue.
std::vector<ExpectedRow> BannerRows();
// The blank line, the two lines of instructions and the old-path prompt followed by a reply.
std::vector<ExpectedRow> OldPathQuestionRows(std::string_view reply = "");
// Rows one after the other.
std::vector<ExpectedRow> Join(std::initializer_list<std::vector<ExpectedRow>> parts);

}  // namespace renfold::test
