#include "console/host/linux/dos_path.h"

#include <cstddef>
#include <utility>

#include "console/host/ascii.h"

namespace renfold::host::linux_host {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool IsUsableName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("*?") == std::string_view::npos;
}

}  // namespace

std::string DosNameForm(std::string_view name) {
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
  const std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  std::string form(base);
  if (dot != std::string_view::npos) form += name.substr(dot);
  return form;
}

bool HasBlankBase(std::string_view form) {
  return form.starts_with('.');
}

std::string UpperDosName(std::string_view name) {
  return AsciiUpperCased(name);
}

std::optional<DosPath> ParseDosPath(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  if (text.size() < 2 || text[1] != ':') return std::nullopt;
  DosPath path{AsciiUpper(text[0]), {}};
  std::string_view rest = text.substr(2);
  if (!rest.empty() && IsSeparator(rest.front())) rest.remove_prefix(1);
  while (!rest.empty()) {
    std::size_t end = 0;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    const std::string_view name = rest.substr(0, end);
    if (!IsUsableName(name)) return std::nullopt;
    std::string form = DosNameForm(name);
    if (form.empty()) return std::nullopt;
    path.names.push_back(std::move(form));
    if (end == rest.size()) break;
    rest.remove_prefix(end + 1);
    if (rest.empty()) return std::nullopt;  // a separator at the end leaves an empty name
  }
  return path;
}

}  // namespace renfold::host::linux_host
