#pragma once

// Typing as a terminal with full key-event reports (the kitty keyboard protocol) sends it.
#include <string>
#include <string_view>

namespace renfold::test {

// Text typed on the US layout: each character's key pressed with the character as its
// associated text, then released; Enter for a carriage return.
inline std::string ReportedTyping(std::string_view text) {
  constexpr std::string_view kShifted = "!@#$%^&*()_+{}|:\"<>?~";
  constexpr std::string_view kUnshifted = "1234567890-=[]\\;',./`";
  std::string out;
  for (const char c : text) {
    if (c == '\r') {
      out += "\x1b[13u\x1b[13;1:3u";
      continue;
    }
    int key = static_cast<unsigned char>(c);
    int modifiers = 1;
    if (c >= 'A' && c <= 'Z') {
      key = c - 'A' + 'a';
      modifiers = 2;
    } else if (const auto at = kShifted.find(c); at != std::string_view::npos) {
      key = static_cast<unsigned char>(kUnshifted[at]);
      modifiers = 2;
    }
    const std::string press = "\x1b[" + std::to_string(key) + ";" + std::to_string(modifiers);
    out += press + ";" + std::to_string(static_cast<unsigned char>(c)) + "u";
    out += press + ":3u";
  }
  return out;
}

// Ctrl+PrtSc: Ctrl down, PrtSc pressed and released, Ctrl up.
inline constexpr std::string_view kReportedCtrlPrintScreen =
    "\x1b[57442;5u\x1b[57361;5u\x1b[57361;5:3u\x1b[57442;1:3u";

}  // namespace renfold::test
