// A Latin-1 locale: the command line and the typing are that set's bytes, turned into code page
// 437 characters, and the screen shows them in it where it has them.
#include "tests/support/latin1_locale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue_rows.h"
#include "program_support.h"
#include "pty_terminal.h"
#include "redirected_run.h"

namespace renfold::test {
namespace {

class Latin1LocaleTest : public testing::TestWithParam<std::string_view> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(locale_.Made()) << "localedef failed: tools/test-all installs the package locales";
  }
  std::vector<std::string> Environment() const {
    std::vector<std::string> environment = DefaultEnvironment();
    environment.push_back("LOCPATH=" + locale_.Folder().string());
    environment.push_back(std::string("LC_ALL=") + Latin1Locale::kName);
    return environment;
  }

  Latin1Locale locale_;
  TempDir dir_;
};

TEST_P(Latin1LocaleTest, TheCommandLineIsConvertedToCodePage437) {
  RedirectedRun run(
      {ProgramLaunch(GetParam(), dir_.Path(), {"c:\\caf\xE9"}, Environment()), "n\r\n", true});
  ASSERT_TRUE(run.Terminal().WaitForExit());
  // The redirected output is code page 437: e acute is 82h there.
  EXPECT_NE(run.Output().find("`C:\\CAF\x82'\r\n"), std::string::npos) << run.Output();
}

TEST_P(Latin1LocaleTest, TypedCharactersAreTakenAndShownInTheLocalesSet) {
  PtyTerminal terminal;
  terminal.Start(ProgramLaunch(GetParam(), dir_.Path(), {}, Environment()));
  ASSERT_TRUE(WaitForPrompt(terminal, kOldPathPrompt));
  terminal.SendBytes("c:\\caf\xE9\xA4\r");  // the currency sign has no code page 437 character
  ASSERT_TRUE(WaitForPrompt(terminal, kConfirmOld));
  EXPECT_NE(terminal.Received().find("`C:\\CAF\xE9'"), std::string::npos) << terminal.Received();
  terminal.SendBytes("\x03");
  ASSERT_TRUE(terminal.WaitForText("Hit any key to return to system"));
  terminal.SendBytes("x");
  ASSERT_TRUE(terminal.WaitForExit());
}

INSTANTIATE_TEST_SUITE_P(Programs, Latin1LocaleTest, testing::ValuesIn(kPrograms),
                         [](const auto& test) { return ProgramLabel(test.param); });

}  // namespace
}  // namespace renfold::test
