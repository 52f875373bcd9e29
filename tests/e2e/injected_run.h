#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "program_support.h"
#include "pty_terminal.h"
#include "screen_expectation.h"
#include "strace_launch.h"

namespace renfold::test {

// Under strace every call the sets name stops the program twice: waits are longer.
inline constexpr std::chrono::milliseconds kTracedWait{15000};

// The folder games/cards (with a file and a folder in it) and the file games/notes.txt, in lower
// case on disk, so that every lookup of their upper-cased DOS names lists the folder games.
class InjectedRunTest {
 protected:
  InjectedRunTest();

  const std::filesystem::path& Tree() const { return tree_.Path(); }
  std::filesystem::path Games() const { return tree_.Path() / "games"; }
  std::filesystem::path Scratch(std::string_view name) const { return scratch_.Path() / name; }
  std::filesystem::path TraceFile() const { return Scratch("trace"); }
  const std::vector<std::string>& TreeBefore() const { return before_; }

  // The program in the tree's folder as drive C:, under strace with the plan, on terminal.
  void StartUnderStrace(PtyTerminal& terminal, std::string_view program, const FaultPlan& plan,
                        int stdinFd = -1, int stdoutFd = -1);

 private:
  TempDir tree_;
  TempDir scratch_;  // the trace and the redirected handles: outside the tree
  std::vector<std::string> before_;
};

// The rows of one attempt after the old-path prompt with its reply: the confirmation, the
// new-path question with its reply and the final confirmation answered "y".
std::vector<ExpectedRow> AttemptRows(const std::string& oldPath, const std::string& newPath);
// A-z upper-cased, as the dialogue shows paths.
std::string Shown(std::string_view path);

// Answers the dialogue from the old-path prompt (waiting there) to the final yes.
testing::AssertionResult AnswerAttempt(PtyTerminal& terminal, const std::string& oldPath,
                                       const std::string& newPath);

}  // namespace renfold::test
