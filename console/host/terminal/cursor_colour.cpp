#include "console/host/terminal/cursor_colour.h"

#include <algorithm>
#include <cstddef>

#include "console/host/terminal/terminal_style.h"

namespace renfold::host::terminal {
namespace {

constexpr std::string_view kSetCursorColour = "\x1b]12;";
constexpr std::string_view kDefaultCursorColour = "\x1b]112\x1b\\";
constexpr std::string_view kStringTerminator = "\x1b\\";

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool AllHex(std::string_view text) {
  return std::all_of(text.begin(), text.end(), IsHexDigit);
}

// rgb:r/g/b, each part 1 to 4 hex digits.
bool IsRgbSpec(std::string_view text) {
  constexpr std::string_view kPrefix = "rgb:";
  if (!text.starts_with(kPrefix)) return false;
  text.remove_prefix(kPrefix.size());
  for (int part = 0; part < 3; ++part) {
    const std::size_t end = part < 2 ? text.find('/') : text.size();
    if (end == std::string_view::npos) return false;
    const std::string_view digits = text.substr(0, end);
    if (digits.empty() || digits.size() > 4 || !AllHex(digits)) return false;
    text.remove_prefix(part < 2 ? end + 1 : end);
  }
  return text.empty();
}

// #rgb, #rrggbb, #rrrgggbbb or #rrrrggggbbbb.
bool IsHashSpec(std::string_view text) {
  if (!text.starts_with('#')) return false;
  text.remove_prefix(1);
  return !text.empty() && text.size() <= 12 && text.size() % 3 == 0 && AllHex(text);
}

}  // namespace

void AppendCursorColour(std::string& out, std::uint8_t colour) {
  out += kSetCursorColour;
  AppendPaletteHex(out, colour);
  out += kStringTerminator;
}

std::optional<std::string> AnsweredCursorColour(std::string_view answer) {
  if (IsRgbSpec(answer) || IsHashSpec(answer)) return std::string(answer);
  return std::nullopt;
}

std::string CursorColourUndo(const std::optional<std::string>& answered) {
  if (!answered) return std::string(kDefaultCursorColour);
  std::string out(kSetCursorColour);
  out += *answered;
  out += kStringTerminator;
  return out;
}

}  // namespace renfold::host::terminal
