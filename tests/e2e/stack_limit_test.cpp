// A small stack: the whole dialogue runs under a stack limit of 64 KB, and a crash with the
// stack used up to its limit still gives the terminal back before the program ends by it.
#include <gtest/gtest.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/user.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "dialogue_rows.h"
#include "injected_run.h"
#include "program_support.h"
#include "pty_terminal.h"

namespace renfold::test {
namespace {

constexpr rlim_t kSmallStack = 64 * 1024;

// A crash dumps core by default; no test leaves a core file behind.
void NoCoreFiles() {
  const rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
}

class StackLimitTest : public testing::TestWithParam<std::string_view> {
 protected:
  void SetUp() override {
    NoCoreFiles();
    MakeFolders(dir_.Path(), {"games/cards"});
  }
  TempDir dir_;
  PtyTerminal terminal_;
};

TEST_P(StackLimitTest, RenamesUnderASmallStack) {
  Launch launch = ProgramLaunch(GetParam(), dir_.Path(), {}, DefaultEnvironment());
  launch.stackLimit = kSmallStack;
  terminal_.Start(launch);
  ASSERT_TRUE(AnswerAttempt(terminal_, "c:\\games\\cards", "c:\\games\\solitaire"));
  ASSERT_TRUE(terminal_.WaitForExit());
  EXPECT_EQ(terminal_.Exit(), ExitStatus::Code(0)) << terminal_.Dump();
  EXPECT_EQ(EntriesOf(dir_.Path() / "games"), std::vector<std::string>{"SOLITAIR.E"});
}

#if defined(__x86_64__)

// The lowest address of the process's stack ([stack] in its maps).
std::optional<std::uintptr_t> StackBottom(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.ends_with("[stack]")) return std::stoull(line.substr(0, line.find('-')), nullptr, 16);
  }
  return std::nullopt;
}

// Leaves the process, a child of this one, as a stack overflow does: its stack pointer at the
// bottom of a stack that may not grow (its limit lowered below the size it has), and a SIGSEGV.
// Held by ptrace at the signal's delivery, the process gets its stack pointer moved there; the
// signal is delivered as it goes on.
testing::AssertionResult CrashOnAUsedUpStack(pid_t pid) {
  const std::optional<std::uintptr_t> bottom = StackBottom(pid);
  if (!bottom) return testing::AssertionFailure() << "no stack in the maps of " << pid;
  rlimit limit{};
  if (prlimit(pid, RLIMIT_STACK, nullptr, &limit) != 0) {
    return testing::AssertionFailure() << "prlimit: " << std::strerror(errno);
  }
  limit.rlim_cur = 4096;
  if (prlimit(pid, RLIMIT_STACK, &limit, nullptr) != 0 ||
      ptrace(PTRACE_SEIZE, pid, nullptr, nullptr) != 0) {
    return testing::AssertionFailure() << "prlimit or ptrace: " << std::strerror(errno);
  }
  kill(pid, SIGSEGV);
  int status = 0;
  if (waitpid(pid, &status, __WALL) != pid || !WIFSTOPPED(status) || WSTOPSIG(status) != SIGSEGV) {
    return testing::AssertionFailure() << "the process did not stop for SIGSEGV: " << status;
  }
  user_regs_struct registers{};
  if (ptrace(PTRACE_GETREGS, pid, nullptr, &registers) != 0) {
    return testing::AssertionFailure() << "PTRACE_GETREGS: " << std::strerror(errno);
  }
  registers.rsp = *bottom + 64;
  if (ptrace(PTRACE_SETREGS, pid, nullptr, &registers) != 0 ||
      ptrace(PTRACE_DETACH, pid, nullptr, reinterpret_cast<void*>(std::uintptr_t{SIGSEGV})) != 0) {
    return testing::AssertionFailure() << "ptrace: " << std::strerror(errno);
  }
  return testing::AssertionSuccess();
}

// With no room for the signal's frame on the program's own stack, the handler runs on a stack of
// its own, gives the terminal back and ends the program by the signal.
TEST_P(StackLimitTest, ACrashOnAUsedUpStackGivesTheTerminalBack) {
  terminal_.Start(ProgramLaunch(GetParam(), dir_.Path(), {}, DefaultEnvironment()));
  ASSERT_TRUE(WaitForPrompt(terminal_, kOldPathPrompt));
  ASSERT_TRUE(CrashOnAUsedUpStack(terminal_.Pid()));
  ASSERT_TRUE(terminal_.WaitForExit());
  EXPECT_EQ(terminal_.Exit(), ExitStatus::Signal(SIGSEGV));
  EXPECT_TRUE(TerminalGivenBack(terminal_));
}

#endif

INSTANTIATE_TEST_SUITE_P(Programs, StackLimitTest, testing::ValuesIn(kPrograms),
                         [](const auto& test) { return ProgramLabel(test.param); });

}  // namespace
}  // namespace renfold::test
