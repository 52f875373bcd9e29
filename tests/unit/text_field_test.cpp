#include "console/text_field.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace renfold::console {
namespace {

struct FieldCase {
  const char* name;
  std::string line;
  std::optional<std::string> value;  // nothing: refused
};

void PrintTo(const FieldCase& c, std::ostream* out) {
  *out << c.name;
}

class TextFieldTest : public testing::TestWithParam<FieldCase> {};

TEST_P(TextFieldTest, TakesExactlyOneValue) {
  EXPECT_EQ(ParseTextField(GetParam().line), GetParam().value);
}

const std::optional<std::string> kRefused;

INSTANTIATE_TEST_SUITE_P(
    Lines, TextFieldTest,
    testing::Values(
        FieldCase{"Empty", "", ""}, FieldCase{"BlanksOnly", "   ", ""},
        FieldCase{"TabsAndLineFeedsOnly", " \t\n ", ""},
        FieldCase{"LeadingBlanksSkipped", "   y", "y"}, FieldCase{"Word", "yes", "yes"},
        FieldCase{"LeadingTabAndLineFeedSkipped", "\t\n y", "y"},
        FieldCase{"TrailingSpacesRemoved", "yes   ", "yes"},
        FieldCase{"InnerBlanksKept", "a b  c  ", "a b  c"},
        FieldCase{"TrailingTabKept", "a\t", "a\t"}, FieldCase{"UnquotedComma", "y,n", kRefused},
        FieldCase{"PathWithComma", "C:\\A,B", kRefused},
        FieldCase{"TrailingComma", "abc,", kRefused}, FieldCase{"CommaAlone", ",", kRefused},
        FieldCase{"CommaAfterBlanks", "  ,", kRefused},
        FieldCase{"QuotedPathWithComma", "\"C:\\A,B\"", "C:\\A,B"},
        FieldCase{"QuotedKeepsBlanks", "\" y\"", " y"},
        FieldCase{"QuotedAfterBlanks", "  \"a b\"", "a b"}, FieldCase{"QuotedEmpty", "\"\"", ""},
        FieldCase{"QuotedThenBlanks", "\"abc\" \t\n ", "abc"},
        FieldCase{"QuotedThenCharacter", "\"abc\"x", kRefused},
        FieldCase{"QuotedThenComma", "\"abc\",", kRefused},
        FieldCase{"QuotedThenBlankAndCharacter", "\"abc\" x", kRefused},
        FieldCase{"QuotedThenQuote", "\"abc\"\"", kRefused},
        FieldCase{"UnclosedQuoteTakesTheRest", "\"abc, d  ", "abc, d  "},
        FieldCase{"QuoteAloneIsEmpty", "\"", ""}, FieldCase{"InnerQuoteIsOrdinary", "a\"b", "a\"b"},
        FieldCase{"TrailingQuoteIsOrdinary", "ab\"  ", "ab\""},
        FieldCase{"NoCaseConversion", "c:\\Games", "c:\\Games"},
        FieldCase{"OtherBytesKept", std::string("\x01\xE0\xFF", 3),
                  std::string("\x01\xE0\xFF", 3)}),
    [](const testing::TestParamInfo<FieldCase>& p) { return std::string(p.param.name); });

TEST(TextFieldViewTest, PointsIntoTheLine) {
  const std::string line = "  \"a,b\"  ";
  const auto field = FindTextField(line);
  ASSERT_TRUE(field.has_value());
  EXPECT_EQ(*field, "a,b");
  EXPECT_EQ(field->data(), line.data() + 3);
}

}  // namespace
}  // namespace renfold::console
