// The printer copy and its spooler: the spooler is found through the absolute folders of PATH
// only, and neither switching the copy off nor the end of the program waits for it, nor does the
// end of the program end it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "dialogue_rows.h"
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

INSTANTIATE_TEST_SUITE_P(Programs, PrinterCopyTest, testing::ValuesIn(kPrograms),
                         [](const auto& test) { return ProgramLabel(test.param); });
INSTANTIATE_TEST_SUITE_P(Programs, SpoolerOnHoldTest, testing::ValuesIn(kPrograms),
                         [](const auto& test) { return ProgramLabel(test.param); });

}  // namespace
}  // namespace renfold::test
