// The printer copy and its spooler: the spooler is found through the absolute folders of PATH
// only, neither switching the copy off nor the end of the program waits for it, nor does the
// end of the program end it, and a spooler that reads nothing holds no signal off.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "dialogue_rows.h"
#include "process_state.h"
#include "program_support.h"
#include "pty_terminal.h"
#include "tests/support/reported_typing.h"

namespace renfold::test {
namespace {

namespace fs = std::filesystem;

// What the copy holds with the copy on from the old-path prompt to its confirmation: the reply and
// what followed it.
const std::string kCopy =
    "c:\\games\\cards\r\n\r\nThe directory you have chosen to rename is "
    "`C:\\GAMES\\CARDS'\r\n" +
    std::string(kConfirmOld);

std::string Contents(const fs::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteScript(const fs::path& file, const std::string& body) {
  std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(file, fs::perms::owner_all);
}

// The environment with PATH set to the text.
std::vector<std::string> EnvironmentWithPath(const std::string& path) {
  std::vector<std::string> environment = DefaultEnvironment();
  for (std::string& variable : environment) {
    if (variable.starts_with("PATH=")) variable = "PATH=" + path;
  }
  return environment;
}

class PrinterCopyTest : public testing::TestWithParam<std::string_view> {
 protected:
  void SetUp() override { MakeFolders(dir_.Path(), {"games/cards"}); }

  // A stand-in spooler in the spool folder: copies its input to lp.out.
  fs::path Spooler() const { return spool_.Path() / "lp"; }
  std::string Printed() const { return Contents(spool_.Path() / "lp.out"); }

  // The program at the old-path prompt, in a terminal that reports key events in full.
  void Start(const std::string& path) {
    terminal_.AnswerKeyboardFlagsQuery(0);
    terminal_.Start(ProgramLaunch(GetParam(), dir_.Path(), {}, EnvironmentWithPath(path)));
    ASSERT_TRUE(WaitForPrompt(terminal_, kOldPathPrompt));
  }

  // The copy switched on and the old path typed; the copy at the spooler.
  void CopyTheOldPath() {
    terminal_.SendBytes(kReportedCtrlPrintScreen);
    terminal_.SendBytes(ReportedTyping("c:\\games\\cards\r"));
    ASSERT_TRUE(WaitForPrompt(terminal_, kConfirmOld));
    ASSERT_TRUE(terminal_.WaitFor([&] { return Printed() == kCopy; }, "the copy at the spooler"))
        << testing::PrintToString(Printed());
  }

  TempDir dir_;    // drive C:, the program's current folder
  TempDir spool_;  // the only absolute folder on PATH
  PtyTerminal terminal_;
};

// Spoolers planted where an empty or a relative entry of PATH would find them: in the current
// folder and in a folder below it. Only the one in the absolute folder is started.
TEST_P(PrinterCopyTest, TheSpoolerIsFoundInAbsoluteFoldersOnly) {
  const fs::path ran = spool_.Path() / "planted-spooler-ran";
  fs::create_directory(dir_.Path() / "bin");
  for (const fs::path& planted : {dir_.Path() / "lp", dir_.Path() / "bin" / "lp"}) {
    WriteScript(planted, "echo \"$0\" >> '" + ran.string() + "'; exec /bin/cat > /dev/null");
  }
  WriteScript(Spooler(), "exec /bin/cat > \"$0.out\"");
  ASSERT_NO_FATAL_FAILURE(Start(":bin:" + spool_.Path().string()));
  ASSERT_NO_FATAL_FAILURE(CopyTheOldPath());
  terminal_.SendBytes(kReportedCtrlPrintScreen);
  EXPECT_FALSE(fs::exists(ran)) << Contents(ran);
  terminal_.Signal(SIGINT);
  ASSERT_TRUE(terminal_.WaitForText(kHitAnyKey));
  ASSERT_TRUE(PressKeyUntilExit(terminal_));
  EXPECT_EQ(terminal_.Exit(), ExitStatus::Code(0));
}

// Spoolers held by the test: each waits for a lock on a file that the test holds, so it goes on
// when the test lets it go, or when the test ends.
class SpoolerOnHoldTest : public PrinterCopyTest {
 protected:
  void SetUp() override {
    PrinterCopyTest::SetUp();
    hold_ = UniqueFd(open(Hold().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(hold_.Valid());
    ASSERT_EQ(flock(hold_.Get(), LOCK_EX), 0);
  }

  fs::path Hold() const { return spool_.Path() / "hold"; }
  std::string WaitForTheTest() const {
    return "/usr/bin/flock '" + Hold().string() + "' /bin/true";
  }
  void LetTheSpoolerGoOn() const { ASSERT_EQ(flock(hold_.Get(), LOCK_UN), 0); }

  // Waits, after the program's end, until the copy has reached the spooler's file.
  testing::AssertionResult WaitForTheCopy() const {
    const auto deadline = Clock::now() + kDefaultWait;
    while (Printed() != kCopy) {
      if (Clock::now() >= deadline) {
        return testing::AssertionFailure()
               << "the copy at the spooler is " << testing::PrintToString(Printed());
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return testing::AssertionSuccess();
  }

  UniqueFd hold_;
};

// A spooler that goes on after its input has ended, as long as the test holds it: the program
// goes on at once after the copy is switched off, the break key acts, and the program ends.
TEST_P(SpoolerOnHoldTest, SwitchingTheCopyOffDoesNotWaitForTheSpooler) {
  WriteScript(Spooler(), "/bin/cat > \"$0.out\"; : > \"$0.ended\"; " + WaitForTheTest());
  ASSERT_NO_FATAL_FAILURE(Start(spool_.Path().string()));
  ASSERT_NO_FATAL_FAILURE(CopyTheOldPath());
  terminal_.SendBytes(kReportedCtrlPrintScreen);
  ASSERT_TRUE(terminal_.WaitFor([&] { return fs::exists(spool_.Path() / "lp.ended"); },
                                "the spooler to see the end of its input"));
  Answer(terminal_, "y");
  ASSERT_TRUE(WaitForPrompt(terminal_, kNewPathPrompt));
  terminal_.Signal(SIGINT);
  ASSERT_TRUE(terminal_.WaitForText(kHitAnyKey));
  ASSERT_TRUE(PressKeyUntilExit(terminal_));
  EXPECT_EQ(terminal_.Exit(), ExitStatus::Code(0));
}

// A spooler that reads nothing until the test lets it: the program ends without waiting for it,
// with the copy still on, and the spooler still gets the whole copy afterwards, although the
// program led the terminal's session, whose end hangs up its foreground process group.
TEST_P(SpoolerOnHoldTest, TheEndDoesNotWaitForTheSpoolerNorEndsIt) {
  WriteScript(Spooler(), WaitForTheTest() + "; exec /bin/cat > \"$0.out\"");
  ASSERT_NO_FATAL_FAILURE(Start(spool_.Path().string()));
  terminal_.SendBytes(kReportedCtrlPrintScreen);
  terminal_.SendBytes(ReportedTyping("c:\\games\\cards\r"));
  ASSERT_TRUE(WaitForPrompt(terminal_, kConfirmOld));
  terminal_.Signal(SIGINT);
  ASSERT_TRUE(terminal_.WaitForText(kHitAnyKey));
  ASSERT_TRUE(PressKeyUntilExit(terminal_));
  EXPECT_EQ(terminal_.Exit(), ExitStatus::Code(0));
  EXPECT_TRUE(TerminalGivenBack(terminal_));
  ASSERT_NO_FATAL_FAILURE(LetTheSpoolerGoOn());
  EXPECT_TRUE(WaitForTheCopy());
}

// A spooler that reads nothing while the test holds it, with its pipe made as small as a pipe
// can be (one page), so that the copy of a few replies fills it: the program's next byte for
// the printer then waits, and the break key and an ending signal must act at once.
class StalledSpoolerTest : public SpoolerOnHoldTest {
 protected:
  void SetUp() override {
    SpoolerOnHoldTest::SetUp();
    WriteScript(Spooler(),
                "/usr/bin/python3 -c 'import fcntl; fcntl.fcntl(0, fcntl.F_SETPIPE_SZ, 4096)' "
                "&& echo $$ > \"$0.part\" && /bin/mv \"$0.part\" \"$0.pid\"; " +
                    WaitForTheTest() + "; exec /bin/cat > /dev/null");
  }

  // The bytes in the spooler's pipe, and what it holds (0 and 0 when it cannot be looked at),
  // seen through a reader of the test's own that reads nothing.
  std::pair<int, int> PipeFill() const {
    const std::string pid = Contents(spool_.Path() / "lp.pid");
    if (pid.empty()) return {0, 0};
    const std::string input = "/proc/" + pid.substr(0, pid.find('\n')) + "/fd/0";
    const UniqueFd pipe(open(input.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    int held = 0;
    if (!pipe.Valid() || ioctl(pipe.Get(), FIONREAD, &held) != 0) return {0, 0};
    return {held, fcntl(pipe.Get(), F_GETPIPE_SZ)};
  }

  // The copy switched on and replies typed until the spooler's pipe is full and the program
  // sleeps (the copy of a 200-character path, shown back and refused, is some 600 bytes: a few
  // replies more than the pipe takes, a dozen for a page, fit in the terminal's input at once).
  // It sleeps in the wait for the printer, or in a write of the screen just before it; either way
  // the next byte for the printer has to wait.
  void FillTheSpooler() {
    ASSERT_NO_FATAL_FAILURE(Start(spool_.Path().string()));
    terminal_.SendBytes(kReportedCtrlPrintScreen);
    terminal_.SendBytes(ReportedTyping("c:\\games\\cards\r"));
    // The pipe as small as the system makes it: a page.
    ASSERT_TRUE(terminal_.WaitFor([&] { return PipeFill().second > 0; },
                                  "the spooler to make its pipe small"));
    const int replyCount = (PipeFill().second + 599) / 600 + 5;
    std::string path = "c:";
    while (path.size() < 200) path += "\\abcdefgh";
    std::string replies;
    for (int reply = 0; reply < replyCount; ++reply) replies += "n\r" + path + "\r";
    terminal_.SendBytes(replies);
    ASSERT_TRUE(terminal_.WaitFor(
        [&] {
          const auto [held, size] = PipeFill();
          return size > 0 && held >= size - 1 && SleepsWithNothingPending(terminal_.Pid());
        },
        "the spooler's pipe full and the program asleep"));
    ASSERT_FALSE(terminal_.ScreenContains(kHitAnyKey));
    // What the program wrote before the printer's wait shows while it waits.
    ASSERT_TRUE(terminal_.WaitForText("C:\\ABCDEFGH\\ABCDEFGH"));
  }
};

TEST_P(StalledSpoolerTest, TheBreakKeyActsAtOnce) {
  ASSERT_NO_FATAL_FAILURE(FillTheSpooler());
  terminal_.Signal(SIGINT);
  ASSERT_TRUE(terminal_.WaitForText(kHitAnyKey));
  EXPECT_TRUE(terminal_.ScreenContains("*Break*"));
  ASSERT_TRUE(PressKeyUntilExit(terminal_));
  EXPECT_EQ(terminal_.Exit(), ExitStatus::Code(0));
  EXPECT_TRUE(TerminalGivenBack(terminal_));
}

// Ctrl+Break on the terminal (kitty's report of Ctrl+Pause): the keys typed while the printer
// waits are taken in, through the keyboard watch, at once.
TEST_P(StalledSpoolerTest, TheBreakKeyOnTheTerminalActsAtOnce) {
  ASSERT_NO_FATAL_FAILURE(FillTheSpooler());
  terminal_.SendBytes("\x1b[57442;5u\x1b[57362;5u\x1b[57362;5:3u\x1b[57442;1:3u");
  ASSERT_TRUE(terminal_.WaitForText(kHitAnyKey));
  EXPECT_TRUE(terminal_.ScreenContains("*Break*"));
  ASSERT_TRUE(PressKeyUntilExit(terminal_));
  EXPECT_EQ(terminal_.Exit(), ExitStatus::Code(0));
}

// Ctrl+PrtSc while the printer waits switches the copy off: the rest of it is dropped, and the
// dialogue goes on through the replies typed ahead, to the confirmation of the last one.
TEST_P(StalledSpoolerTest, SwitchingTheCopyOffLetsTheDialogueGoOn) {
  ASSERT_NO_FATAL_FAILURE(FillTheSpooler());
  const int held = PipeFill().first;
  terminal_.SendBytes(kReportedCtrlPrintScreen);
  const std::string confirmation(kConfirmOld.substr(0, kConfirmOld.size() - 1));
  ASSERT_TRUE(terminal_.WaitFor(
      [&] {
        return terminal_.RowText(terminal_.Cursor().row) == confirmation &&
               WaitsWithNothingPending(terminal_.Pid());
      },
      "the confirmation of the last reply, and the program waiting for its answer"));
  EXPECT_EQ(PipeFill().first, held);
  terminal_.Signal(SIGINT);
  ASSERT_TRUE(terminal_.WaitForText(kHitAnyKey));
  ASSERT_TRUE(PressKeyUntilExit(terminal_));
  EXPECT_EQ(terminal_.Exit(), ExitStatus::Code(0));
}

TEST_P(StalledSpoolerTest, AnEndingSignalEndsTheProgramWithTheTerminalGivenBack) {
  ASSERT_NO_FATAL_FAILURE(FillTheSpooler());
  terminal_.Signal(SIGTERM);
  ASSERT_TRUE(terminal_.WaitForExit());
  EXPECT_EQ(terminal_.Exit(), ExitStatus::Signal(SIGTERM));
  EXPECT_TRUE(TerminalGivenBack(terminal_));
}

INSTANTIATE_TEST_SUITE_P(Programs, PrinterCopyTest, testing::ValuesIn(kPrograms),
                         [](const auto& test) { return ProgramLabel(test.param); });
INSTANTIATE_TEST_SUITE_P(Programs, SpoolerOnHoldTest, testing::ValuesIn(kPrograms),
                         [](const auto& test) { return ProgramLabel(test.param); });
INSTANTIATE_TEST_SUITE_P(Programs, StalledSpoolerTest, testing::ValuesIn(kPrograms),
                         [](const auto& test) { return ProgramLabel(test.param); });

}  // namespace
}  // namespace renfold::test
