// The test terminal itself, driven by small shell commands instead of the program.
#include <gtest/gtest.h>

#include <csignal>

#include "pty_terminal.h"
#include "redirected_run.h"
#include "utf8.h"

namespace renfold::test {
namespace {

Launch Shell(const std::string& script) {
  return {"/bin/sh", {"-c", script}, DefaultEnvironment(), {}, -1, -1};
}

TEST(Utf8Tail, HoldsBackOnlyAnIncompleteSequence) {
  EXPECT_EQ(CompleteUtf8Prefix("abc"), 3U);
  EXPECT_EQ(CompleteUtf8Prefix("a\xC3"), 1U);
  EXPECT_EQ(CompleteUtf8Prefix("a\xC3\xA9"), 3U);
  EXPECT_EQ(CompleteUtf8Prefix("\xE2\x94"), 0U);
  EXPECT_EQ(CompleteUtf8Prefix("\xE2\x94\x80"), 3U);
  EXPECT_EQ(CompleteUtf8Prefix("x\xF0\x9F\x98"), 1U);
}

TEST(PtyTerminal, JoinsACharacterSplitBetweenTwoWrites) {
  PtyTerminal terminal;
  terminal.Feed("\xE2\x94");
  terminal.Feed("\x80\xC3");
  terminal.Feed("\xA9");
  EXPECT_EQ(terminal.RowText(1), "\xE2\x94\x80\xC3\xA9");
}

TEST(PtyTerminal, ReadsTextAndColoursOfCells) {
  PtyTerminal terminal;
  terminal.Start(Shell(R"(printf '\033[94;40mblue\033[0m \033[38;2;85;85;255mrgb')"));
  ASSERT_TRUE(terminal.WaitForExit());
  EXPECT_EQ(terminal.Exit(), ExitStatus::Code(0));
  EXPECT_EQ(terminal.RowText(1), "blue rgb");
  EXPECT_EQ(terminal.Foreground(1, 1), CellColour::Indexed(12));
  EXPECT_EQ(terminal.Background(1, 1), CellColour::Indexed(0));
  EXPECT_EQ(terminal.Foreground(1, 5), CellColour::Default());
  EXPECT_EQ(terminal.Foreground(1, 6), CellColour::Rgb(85, 85, 255));
  EXPECT_EQ(terminal.Cursor(), (Position{1, 9}));
}

TEST(PtyTerminal, AnswersTheCursorPositionQuery) {
  PtyTerminal terminal;
  terminal.Start(
      Shell(R"(stty raw -echo; printf '\033[5;10H\033[6n'; a=$(dd bs=1 count=7 2>/dev/null);)"
            R"( printf '\033[1;1H'; printf '%s' "$a" | tr '\033' E)"));
  ASSERT_TRUE(terminal.WaitForExit());
  EXPECT_EQ(terminal.RowText(1), "E[5;10R") << terminal.Dump();
}

TEST(PtyTerminal, SendsKeysAsTheTerminalEncodesThem) {
  PtyTerminal terminal;
  terminal.Start(Shell("stty raw -echo; printf ready; head -c 10 | od -An -tx1"));
  ASSERT_TRUE(terminal.WaitForText("ready"));
  terminal.Key(VTERM_KEY_LEFT, VTERM_MOD_CTRL);
  terminal.Key(VTERM_KEY_DEL);
  terminal.Char('c', VTERM_MOD_CTRL);
  terminal.Key(VTERM_KEY_BACKSPACE);
  ASSERT_TRUE(terminal.WaitForExit());
  EXPECT_TRUE(terminal.ScreenContains("1b 5b 31 3b 35 44 1b 5b 33 7e")) << terminal.Dump();
}

TEST(PtyTerminal, TracksCursorVisibilityAndShape) {
  PtyTerminal terminal;
  EXPECT_TRUE(terminal.CursorVisible());
  terminal.Start(Shell(R"(printf '\033[?25l\033[3 q')"));
  ASSERT_TRUE(terminal.WaitForExit());
  EXPECT_FALSE(terminal.CursorVisible());
  EXPECT_EQ(terminal.CursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
}

TEST(PtyTerminal, ReportsTheExitCodeOrTheEndingSignal) {
  PtyTerminal byCode;
  byCode.Start(Shell("exit 3"));
  ASSERT_TRUE(byCode.WaitForExit());
  EXPECT_EQ(byCode.Exit(), ExitStatus::Code(3));

  PtyTerminal bySignal;
  bySignal.Start(Shell("printf ready; read x"));
  ASSERT_TRUE(bySignal.WaitForText("ready"));
  bySignal.Signal(SIGTERM);
  ASSERT_TRUE(bySignal.WaitForExit());
  EXPECT_EQ(bySignal.Exit(), ExitStatus::Signal(SIGTERM));
}

TEST(PtyTerminal, SeesTerminalModesLeftChangedAfterTheEnd) {
  PtyTerminal untouched;
  untouched.Start(Shell("s=$(stty -g); stty raw -echo; stty \"$s\""));
  ASSERT_TRUE(untouched.WaitForExit());
  EXPECT_TRUE(SameModes(untouched.Modes(), untouched.InitialModes()))
      << DescribeModes(untouched.Modes()) << "\n"
      << DescribeModes(untouched.InitialModes());

  PtyTerminal leftRaw;
  leftRaw.Start(Shell("stty raw -echo"));
  ASSERT_TRUE(leftRaw.WaitForExit());
  EXPECT_FALSE(SameModes(leftRaw.Modes(), leftRaw.InitialModes()));
}

TEST(PtyTerminal, AWaitFailsOnceTheProgramHasEnded) {
  PtyTerminal terminal;
  terminal.Start(Shell("printf something"));
  const testing::AssertionResult result = terminal.WaitForText("never");
  EXPECT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("1|something"), std::string::npos)
      << result.message();
}

TEST(RedirectedRun, KeepsTheTerminalAsControllingTerminal) {
  RedirectedRun run({Shell("[ -t 0 ] || printf in; [ -t 1 ] || printf out; cat;"
                           " printf tty >/dev/tty"),
                     "abc", true});
  ASSERT_TRUE(run.Terminal().WaitForExit());
  EXPECT_EQ(run.Output(), "inoutabc");
  EXPECT_EQ(run.Terminal().RowText(1), "tty");
}

TEST(RedirectedRun, CanLeaveStandardInputOnTheTerminal) {
  RedirectedRun run({Shell("[ -t 0 ] && printf in; printf ready >/dev/tty; read x; printf \"$x\""),
                     std::nullopt, true});
  ASSERT_TRUE(run.Terminal().WaitForText("ready"));
  run.Terminal().Type("typed");
  run.Terminal().Key(VTERM_KEY_ENTER);
  ASSERT_TRUE(run.Terminal().WaitForExit());
  EXPECT_EQ(run.Output(), "intyped");
}

}  // namespace
}  // namespace renfold::test
