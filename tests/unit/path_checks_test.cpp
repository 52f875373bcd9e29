#include "dialogue/path_checks.h"

#include <gtest/gtest.h>

namespace renfold::dialogue {
namespace {

TEST(HasDriveSpec, LooksAtCharactersTwoAndThreeOnly) {
  struct Case {
    std::string_view path;
    bool expected;
  };
  const Case cases[] = {
      {"C:\\GAMES", true}, {"1:\\X", true},  {"C:\\", true}, {"c:\\games", true},
      {"C:X", false},      {":\\", false},   {"", false},    {"C", false},
      {"C:/GAMES", false}, {"CC:\\", false}, {" :\\", true}, {"C;\\", false},
  };
  for (const auto& c : cases) EXPECT_EQ(HasDriveSpec(c.path), c.expected) << c.path;
}

TEST(ScanComponentLengths, ElevenCharactersPassTwelveFail) {
  struct Case {
    std::string path;
    std::string expected;
  };
  const Case cases[] = {
      {"C:\\GAMES\\CARDS", ""},
      {"C:\\ABCDEFGHIJK", ""},       // 11 in the last name
      {"C:\\ABCDEFGHIJKL", "Y"},     // 12
      {"C:\\LONGNAME.EXT\\X", "Y"},  // the full stop counts
      {"C:\\SHORT.EXT", ""},
      {"C:\\ABCDEFGHIJKL\\X", "Y"},  // found at the first name
      {"C:\\ABCDEFGHIJK\\ABCDEFGHIJKL", "Y"},
      {"C:\\GAMES\\", ""},        // ends on an empty remainder
      {"C:\\\\GAMES", ""},        // an empty name passes
      {"C:\\abcdefghijkl", "Y"},  // lower case counts the same
      {"ABCDEFGHIJKL:\\X", "Y"},  // the drive part is a name too
      {"C:\\GAMES   ", ""},       // trailing blanks count: 8 characters
      {"C:\\GAMES       ", "Y"},  // 12 with the blanks
  };
  for (const auto& c : cases) {
    std::string work = c.path;
    std::string fault = "unchanged";
    ScanComponentLengths(work, fault);
    EXPECT_EQ(fault, c.expected) << c.path;
  }
}

TEST(ScanComponentLengths, EmptyPathLeavesTheFaultAsItWas) {
  for (std::string before : {"", "Y"}) {
    std::string work;
    std::string fault = before;
    ScanComponentLengths(work, fault);
    EXPECT_EQ(fault, before);
  }
}

TEST(DisplayForm, UpperCasesOnlyAtoZ) {
  EXPECT_EQ(DisplayForm("c:\\games\\cards"), "C:\\GAMES\\CARDS");
  EXPECT_EQ(DisplayForm("c:\\\x82t\xE9 {x}"), "C:\\\x82T\xE9 {X}");
}

TEST(NormaliseReply, FirstCharacterUpperCased) {
  struct Case {
    std::string_view reply;
    std::string_view expected;
  };
  const Case cases[] = {{"yes", "Y"}, {"Yo", "Y"}, {"y", "Y"}, {"yellow", "Y"}, {"n", "N"},
                        {"", ""},     {"ja", "J"}, {" y", ""}, {"\x87", "\x87"}};
  for (const auto& c : cases) EXPECT_EQ(NormaliseReply(c.reply), c.expected) << c.reply;
}

}  // namespace
}  // namespace renfold::dialogue
