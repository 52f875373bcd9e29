#include "injected_run.h"

#include "dialogue_rows.h"
#include "file_tree.h"

namespace renfold::test {

InjectedRunTest::InjectedRunTest() {
  MakeFolders(tree_.Path(), {"games/cards/saved"});
  WriteFile(tree_.Path() / "games/cards/deck.txt", "ace of spades\r\n");
  WriteFile(tree_.Path() / "games/notes.txt", "keep me");
  before_ = TreeOf(tree_.Path());
}

void InjectedRunTest::StartUnderStrace(PtyTerminal& terminal, std::string_view program,
                                       const FaultPlan& plan, int stdinFd, int stdoutFd) {
  ASSERT_TRUE(StraceAvailable()) << "strace is missing: tools/test-all installs it";
  Launch launch = ProgramLaunch(program, tree_.Path(), {}, DefaultEnvironment());
  launch.stdinFd = stdinFd;
  launch.stdoutFd = stdoutFd;
  terminal.Start(UnderStrace(std::move(launch), plan, TraceFile()));
}

std::string Shown(std::string_view path) {
  std::string text(path);
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::vector<ExpectedRow> AttemptRows(const std::string& oldPath, const std::string& newPath) {
  return {EmptyRow(),
          Row("The directory you have chosen to rename is `" + Shown(oldPath) + "'", kYellow),
          Row(std::string(kConfirmOld) + "y", kYellow),
          EmptyRow(),
          Row("Enter the complete path of the new directory.", kCyan),
          Row("For example: `C:\\GAMES\\SOLITAIRE' (without quotation marks).", kCyan),
          Row(std::string(kNewPathPrompt) + newPath, kCyan),
          Row(Shown(oldPath) + " will be renamed to " + Shown(newPath), kLightRed),
          Row(std::string(kConfirmFinal) + "y", kLightRed)};
}

testing::AssertionResult AnswerAttempt(PtyTerminal& terminal, const std::string& oldPath,
                                       const std::string& newPath) {
  const std::pair<std::string_view, std::string> steps[] = {{kOldPathPrompt, oldPath},
                                                            {kConfirmOld, "y"},
                                                            {kNewPathPrompt, newPath},
                                                            {kConfirmFinal, "y"}};
  for (const auto& [prompt, reply] : steps) {
    if (testing::AssertionResult waited = WaitForPrompt(terminal, prompt); !waited) return waited;
    Answer(terminal, reply);
  }
  return testing::AssertionSuccess();
}

}  // namespace renfold::test
