#include "console/fatal_report.h"

#include <gtest/gtest.h>

#include "console/error_texts.h"

namespace renfold::console {
namespace {

TEST(FatalReport, CharacterForCharacter) {
  EXPECT_EQ(FormatFatalReport("Path not found", {0x01F3, 0xBEEF}),
            "\r\nPath not found in line No line number in module RFLD     at address "
            "01F3:BEEF\r\n");
  EXPECT_EQ(FormatFatalReport("Bad file name", {0, 0xa}),
            "\r\nBad file name in line No line number in module RFLD     at address "
            "0000:000A\r\n");
}

TEST(ErrorText, EveryNumberOfTheTableAndUnprintableForTheRest) {
  struct Case {
    int number;
    std::string_view text;
  };
  const Case cases[] = {
      {5, "Illegal function call"}, {14, "Out of string space"}, {24, "Device timeout"},
      {25, "Device fault"},         {27, "Out of paper"},        {53, "File not found"},
      {57, "Device I/O error"},     {58, "File already exists"}, {62, "Input past end of file"},
      {64, "Bad file name"},        {68, "Device unavailable"},  {70, "Permission denied"},
      {71, "Disk not ready"},       {72, "Disk-media error"},    {74, "Rename across disks"},
      {76, "Path not found"},       {1, "Unprintable error"},    {11, "Unprintable error"},
      {255, "Unprintable error"},   {0, "Unprintable error"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorText(c.number), c.text) << c.number;
}

}  // namespace
}  // namespace renfold::console
