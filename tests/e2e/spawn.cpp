#include "spawn.h"

#include <pty.h>
#include <unistd.h>
#include <utmp.h>

#include <csignal>
#include <system_error>

namespace renfold::e2e {
namespace {

// NUL-terminated pointer arrays for execve, made before the fork (the child may not allocate).
class ExecArgs {
 public:
  explicit ExecArgs(std::vector<std::string> strings) : strings_(std::move(strings)) {
    for (std::string& text : strings_) pointers_.push_back(text.data());
    pointers_.push_back(nullptr);
  }
  char* const* Get() { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
};

// Only async-signal-safe calls from here on: the parent may have threads.
[[noreturn]] void RunChild(const Launch& launch, int master, int slave, const char* program,
                           char* const* argv, char* const* envp) {
  close(master);
  if (login_tty(slave) != 0) _exit(126);
  if (launch.stdinFd >= 0 && dup2(launch.stdinFd, STDIN_FILENO) < 0) _exit(126);
  if (launch.stdoutFd >= 0 && dup2(launch.stdoutFd, STDOUT_FILENO) < 0) _exit(126);
  if (!launch.workDir.empty() && chdir(launch.workDir.c_str()) != 0) _exit(126);
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    if (signalNumber != SIGKILL && signalNumber != SIGSTOP) signal(signalNumber, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execve(program, argv, envp);
  _exit(127);
}

}  // namespace

pid_t SpawnOnTerminal(const Launch& launch, int master, int slave) {
  std::vector<std::string> argvStrings{launch.program.string()};
  argvStrings.insert(argvStrings.end(), launch.args.begin(), launch.args.end());
  ExecArgs argv(std::move(argvStrings));
  ExecArgs envp(launch.environment);
  const std::string program = launch.program.string();

  const pid_t pid = fork();
  if (pid < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (pid == 0) RunChild(launch, master, slave, program.c_str(), argv.Get(), envp.Get());
  return pid;
}

}  // namespace renfold::e2e
