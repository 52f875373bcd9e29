#include "console/host/linux/fat_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "console/host/cp437.h"

namespace renfold::host::linux_host {
namespace {

TEST(FatUpperName, UpperCasesAsciiAndTheAccentedLettersOfCodePage437) {
  struct Case {
    std::string_view name;
    std::string_view upper;
  };
  const Case cases[] = {
      {"cards", "CARDS"},
      {"Sol.a~1", "SOL.A~1"},
      {"\x81\x82\x84\x86\x87\x91\x94\xA4", "\x9A\x90\x8E\x8F\x80\x92\x99\xA5"},
      // Letters without a capital in code page 437 (â, à, ê, ÿ), capitals and symbols stay.
      {"\x83\x85\x88\x98", "\x83\x85\x88\x98"},
      {"\x80\x90\x9A\xE1\xE5", "\x80\x90\x9A\xE1\xE5"},
      {"{}!#$%&'()-@^_`~", "{}!#$%&'()-@^_`~"},
  };
  for (const Case& c : cases) EXPECT_EQ(FatUpperName(c.name), c.upper) << c.name;
}

TEST(IsFatShortName, ShortNamesAreEightDotThreeWithoutTheCharactersAVolumeChanges) {
  struct Case {
    std::string_view name;
    bool shortName;
  };
  const Case cases[] = {
      {"A", true},
      {"SOLITAIR.E", true},
      {"LONGFO~1", true},
      {"12345678.123", true},
      {"cards", true},  // the case is the volume's to keep
      {"\x80\x90\xE1.\xFE", true},
      {"{}!#$%&'.()-", true},
      {"123456789", false},  // a base of 9
      {"ABC.1234", false},   // an extension of 4
      {"A.B.C", false},      // two dots
      {".GIT", false},       // no base
      {"ABC.", false},       // an empty extension
      {"", false},
      {"A B", false},  // a blank is dropped from a short name
      {"A+B", false},  // + , ; = [ ] become _
      {"A,B", false},
      {"A;B", false},
      {"A=B", false},
      {"A[B]", false},
      {"A*", false},  // refused by the volume
      {"A?", false},
      {"A<B", false},
      {"A>B", false},
      {"A|B", false},
      {"A\"B", false},
      {"A:B", false},
      {"A\\B", false},
      {"A/B", false},
      {"A\x1F", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsFatShortName(c.name), c.shortName) << c.name;
}

TEST(FatEntryIs, ByTheShortNameOrByALongNameThatIsAShortNameItself) {
  struct Case {
    std::string_view shortName;  // as the kernel lists it, UTF-8
    std::string_view longName;
    std::string_view upperName;  // the DOS name wanted, in FatUpperName form
    bool is;
  };
  const Case cases[] = {
      {"LONGFO~1", "longfolder", "LONGFO~1", true},
      {"LONGFO~1", "longfolder", "LONGFOLDER", false},  // the long name is no DOS name
      {"LONGFO~1", "longfolder", "LONGFOLD", false},
      {"cards", "", "CARDS", true},  // a short name shown in small letters
      {"CARDS", "Cards", "CARDS", true},
      {"A_B~1", "a+b", "A+B", false},  // a long name that is no short name
      {"A_B~1", "a+b", "A_B~1", true},
      // A long name that is a short name but not this entry's (the alias was taken when it was
      // made).
      {"SOL~1.TXT", "sol.txt", "SOL.TXT", true},
      {"SOL~1.TXT", "sol.txt", "SOL~1.TXT", true},
      {"SOL~1.TXT", "sol.txt", "SOL~2.TXT", false},
      // Code page 437 letters: the short name holds the capital, the wanted name is upper-cased so.
      {"CAF\u00C9", "caf\u00E9", "CAF\x90", true},
      {"CAF\u00C9", "", "CAF\x90", true},
      {"CAF\u00C9", "", "CAF\x82", false},  // only a name in FatUpperName form is wanted
      // A hidden host name: its long name has no base, its alias is the volume's DOS name.
      {"GIT~1", ".git", " .GIT", false},
      {"GIT~1", ".git", ".GIT", false},
      {"GIT~1", ".git", "GIT~1", true},
      // A character that code page 437 lacks is no DOS name.
      {"EURO_~1", "euro\u20AC", "EURO", false},
      {"\u20AC", "", "?", false},
      {"\xC3", "", "\xC3", false},  // malformed UTF-8
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FatEntryIs(c.shortName, c.longName, c.upperName), c.is)
        << c.shortName << " / " << c.longName << " as " << c.upperName;
  }
}

TEST(FatNewEntryName, TheShortNameItselfInUtf8OrNone) {
  struct Case {
    std::string_view name;
    std::optional<std::string> host;
  };
  const Case cases[] = {
      {"SOLITAIR.E", "SOLITAIR.E"},
      {"LONGFO~2", "LONGFO~2"},
      {"CAF\x82", "CAF\u00C9"},  // the volume would make its short name so
      {"\x9A\xE1", "\u00DC\u00DF"},
      {"A+B", std::nullopt},
      {"A B", std::nullopt},
      {" .GIT", std::nullopt},  // a blank base        {"123456789", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(FatNewEntryName(c.name), c.host) << c.name;
}

}  // namespace
}  // namespace renfold::host::linux_host
