// A terminal that reports key events in full (it answers the keyboard-flags query): the flags
// are pushed before the banner and popped on every way out; the dialogue typed as reported key
// events. A terminal that does not answer never gets a push. Keys typed before the program put
// the terminal in raw mode; the cursor during the key wait after the break key's signal.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <string>
#include <string_view>
#include <tuple>

#include "dialogue_rows.h"
#include "program_support.h"
#include "pty_terminal.h"
#include "tests/support/reported_typing.h"

namespace renfold::test {
namespace {

// Cursor position, keyboard flags, cursor colour, device attributes.
constexpr std::string_view kStartQueries = "\x1b[6n\x1b[?u\x1b]12;?\x1b\\\x1b[c";
constexpr std::string_view kPush = "\x1b[>27u";
constexpr std::string_view kPop = "\x1b[<u";
constexpr std::string_view kCtrlC = "\x1b[57442;5u\x1b[99;5u\x1b[99;5:3u\x1b[57442;1:3u";
constexpr int kPromptRow = kOldPathPromptRow;

std::size_t CountOf(std::string_view text, std::string_view what) {
  std::size_t count = 0;
  for (auto at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

void AnswerReported(PtyTerminal& terminal, std::string_view reply) {
  terminal.SendBytes(test::ReportedTyping(std::string(reply) + "\r"));
}

// Every push was popped again, the last pop after the last push.
testing::AssertionResult PushesPopped(const PtyTerminal& terminal, std::size_t pushes) {
  const std::string& got = terminal.Received();
  const std::size_t pushed = CountOf(got, kPush);
  const std::size_t popped = CountOf(got, kPop);
  if (pushed == pushes && popped == pushes && got.rfind(kPop) > got.rfind(kPush)) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << pushed << " pushes and " << popped << " pops, expected " << pushes << " of each\n"
         << terminal.Dump();
}

enum class End { Plain, Break, Terminate, Stop };

struct EndCase {
  const char* name;
  End end;
};

const EndCase kEnds[] = {
    {"AfterTheRename", End::Plain},
    {"ByCtrlC", End::Break},
    {"BySigterm", End::Terminate},
    {"AfterAStop", End::Stop},
};

void PrintTo(const EndCase& end, std::ostream* out) {
  *out << end.name;
}

class KeyEventReportTest : public testing::TestWithParam<std::tuple<std::string_view, EndCase>> {
 protected:
  End Ending() const { return std::get<1>(GetParam()).end; }

  void SetUp() override {
    MakeFolders(dir_.Path(), {"games/cards"});
    terminal_.AnswerKeyboardFlagsQuery(0);
    const Launch launch =
        ProgramLaunch(std::get<0>(GetParam()), dir_.Path(), {}, DefaultEnvironment());
    if (Ending() == End::Stop) {
      terminal_.StartAsJob(launch);
    } else {
      terminal_.Start(launch);
    }
  }

  // The typical run, every key reported with its release.
  void RenameTypedAsReports() {
    AnswerReported(terminal_, "c:\\games\\cards");
    ASSERT_TRUE(WaitForPrompt(terminal_, kConfirmOld));
    AnswerReported(terminal_, "y");
    ASSERT_TRUE(WaitForPrompt(terminal_, kNewPathPrompt));
    AnswerReported(terminal_, "c:\\games\\solitaire");
    ASSERT_TRUE(WaitForPrompt(terminal_, kConfirmFinal));
    AnswerReported(terminal_, "y");
    ASSERT_TRUE(terminal_.WaitForExit());
    EXPECT_EQ(terminal_.Exit(), ExitStatus::Code(0));
    EXPECT_TRUE(terminal_.ScreenContains("C:\\GAMES\\CARDS renamed C:\\GAMES\\SOLITAIRE"));
    EXPECT_EQ(EntriesOf(dir_.Path() / "games"), std::vector<std::string>{"SOLITAIR.E"});
  }

  void BreakByReportedCtrlC() {
    terminal_.SendBytes(test::ReportedTyping("C:\\GAMES"));
    ASSERT_TRUE(terminal_.WaitForRow(kPromptRow, std::string(kOldPathPrompt) + "C:\\GAMES"));
    terminal_.SendBytes(kCtrlC);
    ASSERT_TRUE(terminal_.WaitForRow(kPromptRow + 1, kHitAnyKey));
    EXPECT_EQ(terminal_.RowText(kPromptRow), std::string(kOldPathPrompt) + "C:\\GAMES*Break*");
    EXPECT_TRUE(terminal_.WaitForCursorVisible(false));
    ASSERT_TRUE(PressKeyUntilExit(terminal_, test::ReportedTyping("x")));
    EXPECT_EQ(terminal_.Exit(), ExitStatus::Code(0));
  }

  void StopAndContinue() {
    terminal_.Signal(SIGTSTP);
    ASSERT_TRUE(
        terminal_.WaitFor([&] { return !terminal_.JobStatuses().empty(); }, "the program to stop"));
    EXPECT_TRUE(WIFSTOPPED(terminal_.JobStatuses()[0]));
    ASSERT_TRUE(terminal_.WaitFor([&] { return CountOf(terminal_.Received(), kPop) == 1; },
                                  "the flags popped for the stop"));
    EXPECT_TRUE(ModesAsBefore(terminal_));
    terminal_.Signal(SIGCONT);
    ASSERT_TRUE(terminal_.WaitFor([&] { return CountOf(terminal_.Received(), kPush) == 2; },
                                  "the flags pushed again on continue"));
  }

  TempDir dir_;
  PtyTerminal terminal_;
};

TEST_P(KeyEventReportTest, PushedBeforeTheBannerPoppedOnTheWayOut) {
  ASSERT_TRUE(WaitForPromptAt(terminal_, kPromptRow, kOldPathPrompt));
  const std::string& got = terminal_.Received();
  const auto queries = got.find(kStartQueries);
  const auto push = got.find(kPush);
  ASSERT_NE(queries, std::string::npos) << terminal_.Dump();
  ASSERT_NE(push, std::string::npos) << terminal_.Dump();
  EXPECT_LT(queries, push);
  EXPECT_LT(push, got.find("RENFOLD"));
  EXPECT_EQ(CountOf(got, kPop), 0U);

  switch (Ending()) {
    case End::Plain:
      ASSERT_NO_FATAL_FAILURE(RenameTypedAsReports());
      EXPECT_TRUE(PushesPopped(terminal_, 1));
      break;
    case End::Break:
      ASSERT_NO_FATAL_FAILURE(BreakByReportedCtrlC());
      EXPECT_TRUE(PushesPopped(terminal_, 1));
      break;
    case End::Terminate:
      terminal_.Signal(SIGTERM);
      ASSERT_TRUE(terminal_.WaitForExit());
      EXPECT_EQ(terminal_.Exit(), ExitStatus::Signal(SIGTERM));
      EXPECT_TRUE(PushesPopped(terminal_, 1));
      break;
    case End::Stop:
      ASSERT_NO_FATAL_FAILURE(StopAndContinue());
      ASSERT_NO_FATAL_FAILURE(BreakByReportedCtrlC());
      EXPECT_TRUE(PushesPopped(terminal_, 2));
      break;
  }
  EXPECT_TRUE(TerminalGivenBack(terminal_));
}

INSTANTIATE_TEST_SUITE_P(Programs, KeyEventReportTest,
                         testing::Combine(testing::ValuesIn(kPrograms), testing::ValuesIn(kEnds)),
                         ProgramAndCaseName());

class TerminalStartTest : public testing::TestWithParam<std::string_view> {
 protected:
  void SetUp() override { MakeFolders(dir_.Path(), {"games/cards"}); }
  Launch Program() const {
    return ProgramLaunch(GetParam(), dir_.Path(), {}, DefaultEnvironment());
  }

  TempDir dir_;
  PtyTerminal terminal_;
};

TEST_P(TerminalStartTest, ATerminalThatDoesNotAnswerTheFlagsGetsNoPush) {
  terminal_.Start(Program());
  ASSERT_TRUE(WaitForPromptAt(terminal_, kPromptRow, kOldPathPrompt));
  EXPECT_NE(terminal_.Received().find(kStartQueries), std::string::npos) << terminal_.Dump();
  terminal_.Char('c', VTERM_MOD_CTRL);
  ASSERT_TRUE(terminal_.WaitForRow(kPromptRow + 1, kHitAnyKey));
  ASSERT_TRUE(PressKeyUntilExit(terminal_));
  EXPECT_EQ(CountOf(terminal_.Received(), kPush), 0U);
  EXPECT_EQ(CountOf(terminal_.Received(), kPop), 0U);
}

TEST_P(TerminalStartTest, ALineTypedBeforeTheStartIsTheFirstReply) {
  // The terminal driver, still in line mode, has turned Enter into a line feed and echoed it.
  terminal_.TypeBeforeStart("c:\\games\\cards\r");
  terminal_.Start(Program());
  ASSERT_TRUE(WaitForPrompt(terminal_, kConfirmOld));
  EXPECT_TRUE(terminal_.ScreenContains(std::string(kOldPathPrompt) + "c:\\games\\cards"))
      << terminal_.Dump();
  terminal_.Char('c', VTERM_MOD_CTRL);
  ASSERT_TRUE(terminal_.WaitForText(kHitAnyKey));
  ASSERT_TRUE(PressKeyUntilExit(terminal_));
  EXPECT_EQ(EntriesOf(dir_.Path() / "games"), std::vector<std::string>{"cards"});
}

TEST_P(TerminalStartTest, BreakKeyAtAPromptHidesTheCursorForTheKeyWait) {
  terminal_.Start(Program());
  ASSERT_TRUE(WaitForPromptAt(terminal_, kPromptRow, kOldPathPrompt));
  terminal_.Signal(SIGINT);
  ASSERT_TRUE(terminal_.WaitForRow(kPromptRow + 1, kHitAnyKey));
  EXPECT_TRUE(terminal_.WaitForCursorVisible(false));
  ASSERT_TRUE(PressKeyUntilExit(terminal_));
  EXPECT_EQ(terminal_.Exit(), ExitStatus::Code(0));
}

// Alt held over keypad digits, as a terminal that reports key events in full sends them (Num
// Lock on: the keypad's digit keys), makes the character of that code: Alt+130 is e acute.
TEST_P(TerminalStartTest, AltWithKeypadDigitsEntersTheCharacterOfTheCode) {
  terminal_.AnswerKeyboardFlagsQuery(0);
  terminal_.Start(Program());
  ASSERT_TRUE(WaitForPromptAt(terminal_, kPromptRow, kOldPathPrompt));
  std::string keys = "\x1b[57443;3u";                      // left Alt down
  for (const char* digit : {"57400", "57402", "57399"}) {  // keypad 1, 3, 0
    keys += std::string("\x1b[") + digit + ";3u\x1b[" + digit + ";3:3u";
  }
  keys += "\x1b[57443;1:3u";  // left Alt up
  terminal_.SendBytes(keys);
  terminal_.SendBytes(test::ReportedTyping("x"));
  ASSERT_TRUE(terminal_.WaitForRow(kPromptRow, std::string(kOldPathPrompt) + "\u00e9x"));
  terminal_.SendBytes(kCtrlC);
  ASSERT_TRUE(terminal_.WaitForRow(kPromptRow + 1, kHitAnyKey));
  ASSERT_TRUE(PressKeyUntilExit(terminal_, test::ReportedTyping("x")));
}

INSTANTIATE_TEST_SUITE_P(Programs, TerminalStartTest, testing::ValuesIn(kPrograms),
                         [](const auto& test) { return ProgramLabel(test.param); });

}  // namespace
}  // namespace renfold::test
