#include "console/host/terminal/cursor_colour.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace renfold::host::terminal {
namespace {

TEST(CursorColour, SetToAPaletteColour) {
  const struct {
    std::uint8_t colour;
    std::string_view bytes;
  } cases[] = {
      {0, "\x1b]12;#000000\x1b\\"},
      {7, "\x1b]12;#aaaaaa\x1b\\"},
      {14, "\x1b]12;#ffff55\x1b\\"},
      {0x1A, "\x1b]12;#55ff55\x1b\\"},  // the foreground only
  };
  for (const auto& c : cases) {
    std::string out;
    AppendCursorColour(out, c.colour);
    EXPECT_EQ(out, c.bytes) << int{c.colour};
  }
}

TEST(CursorColour, AnswersFitToBeSentBack) {
  const std::string_view good[] = {
      "rgb:0000/0000/0000", "rgb:ffff/FFFF/0", "rgb:c/cc/ccc", "#abc", "#aabbcc",
      "#aaabbbccc",         "#aaaabbbbcccc"};
  for (const std::string_view answer : good) {
    EXPECT_EQ(AnsweredCursorColour(answer), std::string(answer)) << answer;
  }
  const std::string_view bad[] = {
      "",  "rgb:",  "rgb:0/0",         "rgb:0/0/0/0", "rgb:0//0",   "rgb:00000/0/0", "rgb:g/0/0",
      "#", "#abcd", "#aabbccddeeff00", "red",         "rgbi:1/1/1", "rgb:0/0/0\x1b", "#abc;"};
  for (const std::string_view answer : bad) {
    EXPECT_FALSE(AnsweredCursorColour(answer)) << testing::PrintToString(answer);
  }
}

TEST(CursorColour, GivenBackAsAnsweredElseTheTerminalsOwn) {
  EXPECT_EQ(CursorColourUndo(std::nullopt), "\x1b]112\x1b\\");
  EXPECT_EQ(CursorColourUndo("rgb:ffff/0000/0000"), "\x1b]12;rgb:ffff/0000/0000\x1b\\");
}

}  // namespace
}  // namespace renfold::host::terminal
