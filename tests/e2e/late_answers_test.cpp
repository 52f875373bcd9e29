// A terminal whose answers come after every wait of the program, as over a slow link: the first
// prompt is drawn without them, as on a terminal that answers nothing (the cursor taken to be on
// the bottom row), and when they come while a reply is typed they are taken, none of them typed:
// the cursor colour answered is the one given back at the end.
#include <gtest/gtest.h>

#include <string>

#include "program_support.h"
#include "pty_terminal.h"
#include "tests/support/dialogue_texts.h"

namespace renfold::test {
namespace {

constexpr std::string_view kColour = "rgb:ffff/0000/0000";

class LateAnswersTest : public TerminalRunTest, public testing::TestWithParam<std::string_view> {};

TEST_P(LateAnswersTest, AreTakenAndNeverTyped) {
  terminal_.AnswerKeyboardFlagsQuery(0);
  terminal_.AnswerCursorColourQuery(kColour);
  terminal_.HoldAnswers();
  StartProgram(GetParam());
  // No position: the output starts on the row above the bottom one, which it scrolls.
  ASSERT_TRUE(WaitForPromptAt(terminal_, 24, kOldPathPrompt));
  terminal_.Type("c:\\ga");
  ASSERT_TRUE(terminal_.WaitForRow(24, std::string(kOldPathPrompt) + "c:\\ga"));
  terminal_.ReleaseAnswers();
  terminal_.Type("mes\\cards");
  ASSERT_TRUE(terminal_.WaitForRow(24, std::string(kOldPathPrompt) + "c:\\games\\cards"));
  terminal_.Key(VTERM_KEY_ENTER);
  ASSERT_TRUE(WaitForPrompt(terminal_, kConfirmOld));
  EXPECT_TRUE(terminal_.ScreenContains("`C:\\GAMES\\CARDS'")) << terminal_.Dump();
  EXPECT_FALSE(terminal_.ScreenContains("rgb")) << terminal_.Dump();
  terminal_.Char('c', VTERM_MOD_CTRL);
  ASSERT_TRUE(terminal_.WaitForText(kHitAnyKey));
  ASSERT_TRUE(PressKeyUntilExit(terminal_));
  EXPECT_EQ(terminal_.Exit(), ExitStatus::Code(0));
  // The colour the terminal answered late is the one given back.
  const std::string& received = terminal_.Received();
  const std::string givenBack = "\x1b]12;" + std::string(kColour) + "\x1b\\";
  EXPECT_NE(received.rfind(givenBack), std::string::npos);
  EXPECT_EQ(received.find("\x1b]112"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Programs, LateAnswersTest, testing::ValuesIn(kPrograms),
                         [](const auto& test) { return ProgramLabel(test.param); });

}  // namespace
}  // namespace renfold::test
