// The field rule on any reply line, against a model of its own, and its properties: the value of
// an accepted line sits inside the line; leading blanks never matter; trailing spaces matter only
// inside an unclosed quote; a value without a double quote, quoted, gives itself back.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/text_field.h"
#include "fuzz/fuzz_support.h"

namespace {

using renfold::console::FindTextField;
using renfold::console::ParseTextField;
using renfold::fuzz::Escaped;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

// The rule written out character by character.
std::optional<std::string> Model(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  std::string value;
  if (i < line.size() && line[i] == '"') {
    for (++i; i < line.size() && line[i] != '"'; ++i) value += line[i];
    if (i == line.size()) return value;  // no closing quote: everything up to the end
    for (++i; i < line.size(); ++i) {
      if (!IsBlank(line[i])) return std::nullopt;
    }
    return value;
  }
  for (; i < line.size(); ++i) {
    if (line[i] == ',') return std::nullopt;
    value += line[i];
  }
  while (!value.empty() && value.back() == ' ') value.pop_back();
  return value;
}

bool UnclosedQuote(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  return i < line.size() && line[i] == '"' && line.find('"', i + 1) == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const std::string detail = Escaped(line);
  const auto value = ParseTextField(line);
  RENFOLD_FUZZ_CHECK(value == Model(line), "the field rule and its model differ on " + detail);

  const auto view = FindTextField(line);
  RENFOLD_FUZZ_CHECK(view.has_value() == value.has_value(), "find and parse differ on " + detail);
  if (view) {
    RENFOLD_FUZZ_CHECK(*view == *value, "find and parse differ on " + detail);
    RENFOLD_FUZZ_CHECK(view->empty() || (view->data() >= line.data() &&
                                         view->data() + view->size() <= line.data() + line.size()),
                       "the value is not inside the line " + detail);
  }

  const std::string padded = " \t\n " + std::string(line);
  RENFOLD_FUZZ_CHECK(ParseTextField(padded) == value, "leading blanks change " + detail);
  if (!UnclosedQuote(line)) {
    RENFOLD_FUZZ_CHECK(ParseTextField(std::string(line) + "   ") == value,
                       "trailing spaces change " + detail);
  }
  if (value && value->find('"') == std::string::npos) {
    RENFOLD_FUZZ_CHECK(ParseTextField("\"" + *value + "\"") == value,
                       "the quoted value differs for " + detail);
    RENFOLD_FUZZ_CHECK(ParseTextField("\"" + *value) == value,
                       "the value behind an unclosed quote differs for " + detail);
  }
  return 0;
}
