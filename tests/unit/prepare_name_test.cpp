#include "dialogue/prepare_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace renfold::dialogue {
namespace {

struct Case {
  std::string path;
  std::optional<std::string> expected;  // nothing: refused
};

void ExpectPrepared(const Case& c) {
  EXPECT_EQ(PrepareName(c.path), c.expected) << "path: " << c.path;
}

const std::optional<std::string> kRefused;

TEST(PrepareName, NamesAndTheirCuts) {
  const Case cases[] = {
      {"C:\\GAMES\\CARDS", "C:\\GAMES\\CARDS"},
      {"c:\\games\\solitaire", "C:\\GAMES\\SOLITAIR.E"},      // dot before the 9th character
      {"c:\\games\\abcdefghijk", "C:\\GAMES\\ABCDEFGH.IJK"},  // 9th to 11th after it
      {"C:\\ABCDEFGHIJKLMN", "C:\\ABCDEFGH.IJKL"},            // 12th kept, 13th on dropped
      {"C:\\GAMES\\AB.CDEFG", "C:\\GAMES\\AB.CDE"},           // a typed dot keeps 3
      {"C:\\ABCDEFGH.X", "C:\\ABCDEFGH.X"},
      {"C:\\A.\\B", "C:\\A.\\B"},
      {"C:\\SOLITAIRE\\X", "C:\\SOLITAIR.E\\X"},  // every name is cut
      {"C:\\A.B.C", kRefused},                    // a second dot
      {"C:\\AB..C", kRefused},
      {"C:\\ABCDEFGHI.X", kRefused},   // a dot after the inserted one
      {"C:\\MY DIR ", "C:\\MY DIR "},  // blanks are ordinary
      {"C:\\GAMES\\", "C:\\GAMES\\"},
      {"C:\\\\GAMES", "C:\\\\GAMES"},  // an empty name stays
      {"C:\\", "C:\\"},
  };
  for (const auto& c : cases) ExpectPrepared(c);
}

TEST(PrepareName, CaseAndDrive) {
  const Case cases[] = {
      {"c:\\games", "C:\\GAMES"},
      {"1:\\x", "1:\\X"},  // the drive letter is not examined
      {"C:\\\x84"
       "bc",
       "C:\\\x84"
       "BC"},  // only a-z change
      {"C:\\\x8E\xE1\xFF", "C:\\\x8E\xE1\xFF"},
      {"C:\\~!@#$%&'()-_{}^`", "C:\\~!@#$%&'.()-_"},
  };
  for (const auto& c : cases) ExpectPrepared(c);
}

TEST(PrepareName, SeparatorsStayAsTyped) {
  const Case cases[] = {
      {"c:/games/cards", "C:/GAMES/CARDS"},
      {"C:\\GAMES/CARDS", "C:\\GAMES/CARDS"},
      {"C:/A\\..\\B", "C:/B"},
      {"C:\\A/./B", "C:\\A/B"},
  };
  for (const auto& c : cases) ExpectPrepared(c);
}

TEST(PrepareName, DotNamesAreResolved) {
  const Case cases[] = {
      {"C:\\GAMES\\..\\CARDS", "C:\\CARDS"},
      {"C:\\A\\.", "C:\\A\\"},  // a last "." leaves its separator
      {"C:\\.", "C:\\"},
      {"C:\\A\\.\\B", "C:\\A\\B"},
      {"C:\\A\\B\\..", "C:\\A\\"},
      {"C:\\A\\B\\..\\..", "C:\\"},
      {"C:\\A\\B\\..\\..\\C", "C:\\C"},
      {"C:\\\\..", "C:\\"},  // the empty name goes with its separator
      {"C:\\..", kRefused},  // nothing before it but the root
      {"C:\\..\\X", kRefused},
      {"C:\\A\\..\\..", kRefused},
      {"C:\\...", kRefused},
      {"C:\\.X", kRefused},
      {"C:\\..X", kRefused},
      {"C:\\.*", kRefused},
  };
  for (const auto& c : cases) ExpectPrepared(c);
}

TEST(PrepareName, RefusedCharacters) {
  for (const char c : std::string("\"+,:;<=>[]|")) {
    ExpectPrepared({std::string("C:\\A") + c + "B", kRefused});
  }
  for (int code = 1; code < 32; ++code) {
    ExpectPrepared({std::string("C:\\A") + static_cast<char>(code), kRefused});
  }
  ExpectPrepared({std::string("C:\\A\0B", 6), kRefused});
  ExpectPrepared({"C:\\GAMES+\\CARDS", kRefused});
}

TEST(PrepareName, WildcardsOnlyInEarlierNames) {
  const Case cases[] = {
      {"C:\\A*\\B", "C:\\A*\\B"}, {"C:\\?\\B", "C:\\?\\B"},
      {"C:\\A*\\.", "C:\\A*\\"},  // the last name is "."
      {"C:\\A\\B*", kRefused},    {"C:\\A\\?", kRefused},
      {"C:\\AB.CDE*", kRefused},  // dropped, but the name still holds it
      {"C:\\A*\\B*", kRefused},
  };
  for (const auto& c : cases) ExpectPrepared(c);
}

std::string Repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(PrepareName, LengthLimitCountsThePreparedName) {
  const std::string thirteen = "C:" + Repeat("\\ABCDEFGH", 13);
  const std::string full = thirteen + "\\ABCDEFGH";  // 128 characters
  ASSERT_EQ(full.size(), kPreparedNameLimit);
  const std::string withDot = "C:" + Repeat("\\ABCDEFGH", 12) + "\\ABCDEFG" + "\\ABCDEFGHI";
  ASSERT_EQ(withDot.size(), kPreparedNameLimit);
  const Case cases[] = {
      {full, full},
      {full + "\\", kRefused},
      {full + "X", kRefused},  // a 9th character brings the inserted dot too
      {withDot, kRefused},     // 128 typed characters, 129 prepared
      // Characters dropped by the cut do not count.
      {thirteen + "\\AB.CDEFGHIJKLMNOPQRSTUVWXYZ", thirteen + "\\AB.CDE"},
      // The limit holds while the name is built, before a later ".." would shorten it.
      {full + "\\..", kRefused},
      {thirteen + "\\X\\..", thirteen + "\\"},
  };
  for (const auto& c : cases) ExpectPrepared(c);
}

}  // namespace
}  // namespace renfold::dialogue
