// Waits until the console's screen memory (a vcsa device) shows what the caller asks for, then
// prints it in hex: 4 header bytes (rows, columns, cursor column, cursor row), then a character
// and an attribute byte per cell.
//
// Conditions, all of which must hold at once:
//   text=HEX      the characters appear somewhere on the screen
//   row=N:HEX     row N (from 1), without its trailing blanks, is exactly the characters
//   cursor=C,R    the cursor stands in column C, row R (from 1)
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "probe_commands.h"
#include "probe_fd.h"
#include "probe_hex.h"

namespace renfold::probe {
namespace {

constexpr std::size_t kHeaderSize = 4;

std::optional<std::string> ReadScreen(const std::string& path) {
  const ProbeFd vcsa(path, O_RDONLY);
  if (!vcsa.IsOpen()) return std::nullopt;
  std::string bytes;
  char chunk[4096];
  for (;;) {
    const ssize_t got = ::read(vcsa.Get(), chunk, sizeof chunk);
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  if (bytes.size() < kHeaderSize) return std::nullopt;
  return bytes;
}

// The characters of the screen, row after row, without the attributes.
std::string Characters(const std::string& screen) {
  std::string text;
  for (std::size_t at = kHeaderSize; at < screen.size(); at += 2) text.push_back(screen[at]);
  return text;
}

std::string RowText(const std::string& screen, int row) {
  const auto columns = static_cast<unsigned char>(screen[1]);
  const std::string all = Characters(screen);
  const std::size_t start = static_cast<std::size_t>(row - 1) * columns;
  if (row < 1 || start >= all.size()) return {};
  std::string text = all.substr(start, columns);
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

bool Holds(const std::string& screen, const std::string& condition) {
  const std::size_t equals = condition.find('=');
  if (equals == std::string::npos) return false;
  const std::string kind = condition.substr(0, equals);
  const std::string value = condition.substr(equals + 1);
  if (kind == "text") return Characters(screen).find(FromHex(value)) != std::string::npos;
  if (kind == "row") {
    const std::size_t colon = value.find(':');
    if (colon == std::string::npos) return false;
    return RowText(screen, std::stoi(value.substr(0, colon))) == FromHex(value.substr(colon + 1));
  }
  if (kind == "cursor") {
    const std::size_t comma = value.find(',');
    if (comma == std::string::npos) return false;
    return static_cast<unsigned char>(screen[2]) + 1 == std::stoi(value.substr(0, comma)) &&
           static_cast<unsigned char>(screen[3]) + 1 == std::stoi(value.substr(comma + 1));
  }
  return false;
}

bool AllHold(const std::string& screen, const std::vector<std::string>& conditions) {
  for (std::size_t at = 2; at < conditions.size(); ++at) {
    if (!Holds(screen, conditions[at])) return false;
  }
  return true;
}

void ShortPause() {
  const timespec interval{0, 20'000'000};
  ::nanosleep(&interval, nullptr);
}

}  // namespace

int PrintScreenWhen(const std::vector<std::string>& args) {
  if (args.size() < 2) return 2;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(std::stoi(args[1]));
  for (;;) {
    const std::optional<std::string> screen = ReadScreen(args[0]);
    if (!screen) return 1;
    const bool holds = AllHold(*screen, args);
    if (holds || std::chrono::steady_clock::now() >= deadline) {
      std::printf("%s\n", holds ? "ok" : "timeout");
      std::printf("%s\n", ToHex(*screen).c_str());
      return 0;
    }
    ShortPause();
  }
}

}  // namespace renfold::probe
