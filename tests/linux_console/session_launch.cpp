// Starts a program on a console as a shell would: a new session whose leader (this tool) owns
// the console as its controlling terminal, and the program in a process group of its own in
// the foreground. The leader writes the program's pid and then its state to files:
// "running", "stopped SIG", "exit CODE" or "signal SIG".
#include <linux/filter.h>
#include <linux/kd.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <string>

#include "probe_commands.h"
#include "probe_fd.h"
#include "probe_hex.h"

namespace renfold::probe {
namespace {

constexpr std::size_t kFixedArgs = 5;

// Writes a small file whole, under a temporary name first, so a reader never sees half of it.
void WriteState(const std::string& path, const std::string& text) {
  const std::string partial = path + ".new";
  {
    const ProbeFd file(partial, O_WRONLY | O_CREAT | O_TRUNC);
    if (!file.IsOpen()) return;
    if (::write(file.Get(), text.data(), text.size()) < 0) return;
  }
  ::rename(partial.c_str(), path.c_str());
}

// Makes every KDSKBMODE request of this process and its children fail with EPERM.
bool RefuseKeyboardMode() {
  sock_filter filter[] = {
      {BPF_LD | BPF_W | BPF_ABS, 0, 0, offsetof(seccomp_data, nr)},
      {BPF_JMP | BPF_JEQ | BPF_K, 0, 3, SYS_ioctl},
      {BPF_LD | BPF_W | BPF_ABS, 0, 0, offsetof(seccomp_data, args[1])},
      {BPF_JMP | BPF_JEQ | BPF_K, 0, 1, KDSKBMODE},
      {BPF_RET | BPF_K, 0, 0, SECCOMP_RET_ERRNO | EPERM},
      {BPF_RET | BPF_K, 0, 0, SECCOMP_RET_ALLOW},
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

[[noreturn]] void StartProgram(int tty, const std::vector<std::string>& args) {
  ::setpgid(0, 0);
  std::signal(SIGTTOU, SIG_IGN);
  ::tcsetpgrp(tty, ::getpid());
  std::signal(SIGTTOU, SIG_DFL);
  for (int standard = 0; standard < 3; ++standard) ::dup2(tty, standard);
  if (::chdir(args[1].c_str()) != 0) ::_exit(126);
  if (args[4] == "refuse" && !RefuseKeyboardMode()) ::_exit(125);
  // The program's arguments come in hex, so that blanks and backslashes pass the agent's shell.
  std::vector<std::string> words{args[kFixedArgs]};
  for (std::size_t at = kFixedArgs + 1; at < args.size(); ++at) words.push_back(FromHex(args[at]));
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

std::string StateOf(int status) {
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  if (WIFSTOPPED(status)) return "stopped " + std::to_string(WSTOPSIG(status));
  return "running";
}

// The session leader: takes the console, starts the program, follows it to its end.
[[noreturn]] void LeadSession(const std::vector<std::string>& args, int report) {
  ::setsid();
  const ProbeFd tty(args[0], O_RDWR);
  if (!tty.IsOpen() || ::ioctl(tty.Get(), TIOCSCTTY, 1) != 0) ::_exit(1);
  const pid_t program = ::fork();
  if (program == 0) StartProgram(tty.Get(), args);
  WriteState(args[3], "running");
  WriteState(args[2], std::to_string(program));
  const std::string pid = std::to_string(program) + "\n";
  if (::write(report, pid.data(), pid.size()) < 0) ::_exit(1);
  ::close(report);
  int status = 0;
  while (::waitpid(program, &status, WUNTRACED | WCONTINUED) == program) {
    WriteState(args[3], StateOf(status));
    if (WIFEXITED(status) || WIFSIGNALED(status)) break;
  }
  ::_exit(0);
}

}  // namespace

int RunInNewSession(const std::vector<std::string>& args) {
  if (args.size() <= kFixedArgs) return 2;
  int report[2];
  if (::pipe(report) != 0) return 1;
  const pid_t leader = ::fork();
  if (leader == 0) {
    ::close(report[0]);
    LeadSession(args, report[1]);
  }
  ::close(report[1]);
  char pid[32] = {};
  const ssize_t got = ::read(report[0], pid, sizeof pid - 1);
  ::close(report[0]);
  if (got <= 0) return 1;
  std::fputs(pid, stdout);
  return 0;
}

}  // namespace renfold::probe
