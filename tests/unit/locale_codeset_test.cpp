#include "console/host/linux/locale_codeset.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "tests/support/latin1_locale.h"
#include "tests/support/scoped_env.h"

namespace renfold::host::linux_host {
namespace {

TEST(LocaleCodeset, FromTheFirstVariableThatIsSet) {
  struct Case {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    bool utf8;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, false},
      {nullptr, nullptr, "en_US.UTF-8", true},
      {nullptr, nullptr, "de_DE.utf8", true},
      {nullptr, nullptr, "C.Utf-8", true},
      {nullptr, "de_DE.utf-8@euro", "C", true},
      {nullptr, nullptr, "C", false},
      {nullptr, nullptr, "UTF-8", false},                   // no codeset part
      {nullptr, "en_US.ISO-8859-1", "en_US.UTF-8", false},  // LC_CTYPE before LANG
      {"C", "en_US.UTF-8", "en_US.UTF-8", false},           // LC_ALL before everything
      {"", "", "en_US.UTF-8", true},                        // an empty variable counts as unset
      {"POSIX", nullptr, nullptr, false},
      {"ru_RU.UTF8", nullptr, nullptr, true},
      {nullptr, nullptr, "en_US.UTF-16", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LocaleCodesetIsUtf8(c.lcAll, c.lcCtype, c.lang), c.utf8)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcCtype ? c.lcCtype : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

TEST(LocaleHighByteCharacters, OnlyForASingleByteLocaleBeyondAscii) {
  const test::Latin1Locale locale;
  ASSERT_TRUE(locale.Made()) << "localedef failed: tools/test-all installs the package locales";
  const test::ScopedEnv path("LOCPATH", locale.Folder().c_str());
  {
    const test::ScopedEnv lcAll("LC_ALL", test::Latin1Locale::kName);
    const auto characters = LocaleHighByteCharacters();
    ASSERT_TRUE(characters.has_value());
    for (std::size_t i = 0; i < characters->size(); ++i) {
      EXPECT_EQ((*characters)[i], 0x80 + i) << i;  // Latin-1 is the first 256 code points
    }
  }
  for (const char* name : {"C", "POSIX", "C.UTF-8", "no_SUCH.locale"}) {
    const test::ScopedEnv lcAll("LC_ALL", name);
    EXPECT_FALSE(LocaleHighByteCharacters().has_value()) << name;
  }
}

// The table is made in the environment's locale, which the program does not otherwise use:
// the one it had is put back, so that nothing else of the program converts differently.
TEST(LocaleHighByteCharacters, PutsTheLocaleBack) {
  const test::Latin1Locale locale;
  ASSERT_TRUE(locale.Made()) << "localedef failed: tools/test-all installs the package locales";
  const test::ScopedEnv path("LOCPATH", locale.Folder().c_str());
  const test::ScopedEnv lcAll("LC_ALL", test::Latin1Locale::kName);
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_TRUE(LocaleHighByteCharacters().has_value());
  EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), before);
  EXPECT_EQ(MB_CUR_MAX, 1U);
}

}  // namespace
}  // namespace renfold::host::linux_host
