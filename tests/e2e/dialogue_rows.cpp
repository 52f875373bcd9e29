/*
 * Builds the expected screen rows from the top down; the banner's 2 rows joined with the
 * question's 4 put the prompt on row 6, matching kOldPathPromptRow.
 */
#include "dialogue_rows.h"

namespace renfold::test {

std::vector<ExpectedRow> BannerRows() {
  return {Row("RENFOLD Directory Renaming Utility - Version 1.1", kLightBlue),
          AnyTextRow(kLightBlue)};
}

// The prompt row must stay last, because the break test overwrites rows.back() with its own
// version.
std::vector<ExpectedRow> OldPathQuestionRows(std::string_view reply) {
  return {EmptyRow(),
          Row("Enter the complete path of the directory you wish to rename.", kLightGreen),
          Row("For example: `C:\\GAMES\\CARDS' (without quotation marks)", kLightGreen),
          Row(std::string(kOldPathPrompt) + std::string(reply), kLightGreen)};
}

std::vector<ExpectedRow> Join(std::initializer_list<std::vector<ExpectedRow>> parts) {
  std::vector<ExpectedRow> rows;
  // Copies each part in argument order, so an empty part adds no row.
  for (const auto& part : parts) rows.insert(rows.end(), part.begin(), part.end());
  return rows;
}

}  // namespace renfold::test
