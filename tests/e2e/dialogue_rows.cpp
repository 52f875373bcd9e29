/*
 * Builds the screen rows that tests expect from the dialogue's texts, as blocks that Join appends
 * in argument order.
 */
#include "dialogue_rows.h"

namespace renfold::test {

std::vector<ExpectedRow> BannerRows() {
  return {Row(std::string(kTitle), kLightBlue), AnyTextRow(kLightBlue)};
}

std::vector<ExpectedRow> OldPathQuestionRows(std::string_view reply) {
  // Below the two banner rows these four put the prompt on row 6, which kOldPathPromptRow must
  // match.
  return {EmptyRow(), Row(std::string(kEnterOldPath), kLightGreen),
          Row(std::string(kOldExample), kLightGreen),
          Row(std::string(kOldPathPrompt) + std::string(reply), kLightGreen)};
}

std::vector<ExpectedRow> Join(std::initializer_list<std::vector<ExpectedRow>> parts) {
  std::vector<ExpectedRow> rows;
  for (const auto& part : parts) rows.insert(rows.end(), part.begin(), part.end());
  return rows;
}

}  // namespace renfold::test
