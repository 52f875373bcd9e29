#include "console/text_field.h"

#include <cstddef>

namespace renfold::console {
namespace {

constexpr std::string_view kFieldBlanks = " \t\n";

// Index of the first character at or after `from` that is not a field blank.
std::size_t SkipBlanks(std::string_view line, std::size_t from) {
  const auto at = line.find_first_not_of(kFieldBlanks, from);
  return at == std::string_view::npos ? line.size() : at;
}

std::optional<std::string_view> QuotedField(std::string_view line, std::size_t quote) {
  const auto close = line.find('"', quote + 1);
  if (close == std::string_view::npos) return line.substr(quote + 1);
  if (SkipBlanks(line, close + 1) != line.size()) return std::nullopt;
  return line.substr(quote + 1, close - quote - 1);
}

std::optional<std::string_view> UnquotedField(std::string_view line, std::size_t start) {
  if (line.find(',', start) != std::string_view::npos) return std::nullopt;
  auto value = line.substr(start);
  const auto last = value.find_last_not_of(' ');
  return value.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

}  // namespace

std::optional<std::string_view> FindTextField(std::string_view line) {
  const auto start = SkipBlanks(line, 0);
  if (start < line.size() && line[start] == '"') return QuotedField(line, start);
  return UnquotedField(line, start);
}

std::optional<std::string> ParseTextField(std::string_view line) {
  const auto field = FindTextField(line);
  if (!field) return std::nullopt;
  return std::string(*field);
}

}  // namespace renfold::console
