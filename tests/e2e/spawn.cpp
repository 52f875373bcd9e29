#include "spawn.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <csignal>
#include <system_error>

namespace renfold::test {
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

// What the forked children need, made before the fork.
struct ExecPlan {
  const Launch& launch;
  const char* program;
  char* const* argv;
  char* const* envp;
};

[[noreturn]] void ThrowErrno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Only async-signal-safe calls in the children: the parent may have threads.

// Sets the soft limit (0: leaves it as it is); false when that fails.
bool LowerSoftLimit(int resource, rlim_t value) {
  if (value == 0) return true;
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0) return false;
  limit.rlim_cur = value;
  return setrlimit(resource, &limit) == 0;
}

// The redirections, the working directory, default signal handling, then the program.
[[noreturn]] void ExecProgram(const ExecPlan& plan) {
  const Launch& launch = plan.launch;
  if (launch.stdinFd >= 0 && dup2(launch.stdinFd, STDIN_FILENO) < 0) _exit(126);
  if (launch.stdoutFd >= 0 && dup2(launch.stdoutFd, STDOUT_FILENO) < 0) _exit(126);
  for (const int fd : launch.closedFds) close(fd);
  if (!launch.workDir.empty() && chdir(launch.workDir.c_str()) != 0) _exit(126);
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    if (signalNumber != SIGKILL && signalNumber != SIGSTOP) signal(signalNumber, SIG_DFL);
  }
  for (const int signalNumber : launch.ignoredSignals) signal(signalNumber, SIG_IGN);
  if (launch.openFileLimit > 0) {
    // Only the standard descriptors go with the program: the limit counts from them.
    if (syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) != 0) _exit(126);
    const auto limit = static_cast<rlim_t>(launch.openFileLimit);
    const rlimit files{limit, limit};
    if (setrlimit(RLIMIT_NOFILE, &files) != 0) _exit(126);
  }
  if (!LowerSoftLimit(RLIMIT_STACK, launch.stackLimit) ||
      !LowerSoftLimit(RLIMIT_FSIZE, launch.fileSizeLimit) ||
      !LowerSoftLimit(RLIMIT_AS, launch.addressSpaceLimit)) {
    _exit(126);
  }
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int signalNumber : launch.blockedSignals) sigaddset(&blocked, signalNumber);
  sigprocmask(SIG_SETMASK, &blocked, nullptr);
  execve(plan.program, plan.argv, plan.envp);
  _exit(127);
}

[[noreturn]] void RunChild(const ExecPlan& plan, int master, int slave) {
  close(master);
  if (login_tty(slave) != 0) _exit(126);
  ExecProgram(plan);
}

void WriteInt(int fd, int value) {
  while (write(fd, &value, sizeof value) < 0 && errno == EINTR) {
  }
}

// Ends the leader the way the program ended.
[[noreturn]] void EndLike(int status) {
  if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
  const int signalNumber = WTERMSIG(status);
  signal(signalNumber, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signalNumber);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  kill(getpid(), signalNumber);
  _exit(128 + signalNumber);
}

[[noreturn]] void RunJobLeader(const ExecPlan& plan, int master, int slave, int statusFd) {
  close(master);
  if (login_tty(slave) != 0) _exit(126);
  int go[2];
  if (pipe(go) != 0) _exit(126);
  const pid_t job = fork();
  if (job < 0) _exit(126);
  if (job == 0) {
    close(statusFd);
    close(go[1]);
    setpgid(0, 0);
    // Held until the leader has made the new group the terminal's foreground group.
    char ignored = 0;
    while (read(go[0], &ignored, 1) < 0 && errno == EINTR) {
    }
    close(go[0]);
    ExecProgram(plan);
  }
  close(go[0]);
  setpgid(job, job);
  // The leader is still in the foreground: no SIGTTOU. A background job leaves it there.
  if (!plan.launch.background) tcsetpgrp(STDIN_FILENO, job);
  close(go[1]);
  WriteInt(statusFd, job);
  for (;;) {
    int status = 0;
    if (waitpid(job, &status, WUNTRACED | WCONTINUED) < 0) {
      if (errno == EINTR) continue;
      _exit(126);
    }
    WriteInt(statusFd, status);
    if (WIFEXITED(status) || WIFSIGNALED(status)) EndLike(status);
    const bool stoppedForTheTerminal =
        WIFSTOPPED(status) && (WSTOPSIG(status) == SIGTTOU || WSTOPSIG(status) == SIGTTIN);
    if (stoppedForTheTerminal && plan.launch.foregroundWhenStopped) {
      tcsetpgrp(STDIN_FILENO, job);
      kill(-job, SIGCONT);
    }
  }
}

ExecArgs ArgvOf(const Launch& launch) {
  std::vector<std::string> strings{launch.program.string()};
  strings.insert(strings.end(), launch.args.begin(), launch.args.end());
  return ExecArgs(std::move(strings));
}

}  // namespace

pid_t SpawnOnTerminal(const Launch& launch, int master, int slave) {
  ExecArgs argv = ArgvOf(launch);
  ExecArgs envp(launch.environment);
  const std::string program = launch.program.string();
  const ExecPlan plan{launch, program.c_str(), argv.Get(), envp.Get()};

  const pid_t pid = fork();
  if (pid < 0) ThrowErrno("fork");
  if (pid == 0) RunChild(plan, master, slave);
  return pid;
}

pid_t SpawnWithoutTerminal(const Launch& launch) {
  ExecArgs argv = ArgvOf(launch);
  ExecArgs envp(launch.environment);
  const std::string program = launch.program.string();
  const ExecPlan plan{launch, program.c_str(), argv.Get(), envp.Get()};

  const pid_t pid = fork();
  if (pid < 0) ThrowErrno("fork");
  if (pid == 0) {
    if (setsid() < 0) _exit(126);  // a new session has no controlling terminal
    ExecProgram(plan);
  }
  return pid;
}

SpawnedJob SpawnJobOnTerminal(const Launch& launch, int master, int slave) {
  ExecArgs argv = ArgvOf(launch);
  ExecArgs envp(launch.environment);
  const std::string program = launch.program.string();
  const ExecPlan plan{launch, program.c_str(), argv.Get(), envp.Get()};
  int statusPipe[2];
  if (pipe2(statusPipe, O_CLOEXEC) != 0) ThrowErrno("pipe2");
  UniqueFd readEnd(statusPipe[0]);
  UniqueFd writeEnd(statusPipe[1]);

  SpawnedJob job;
  job.leader = fork();
  if (job.leader < 0) ThrowErrno("fork");
  if (job.leader == 0) {
    close(statusPipe[0]);
    RunJobLeader(plan, master, slave, statusPipe[1]);
  }
  writeEnd.Reset();  // from now on only the leader writes: its end is the end of the reports
  // The first int is the program's pid; none when the leader failed before its fork.
  int pid = 0;
  ssize_t got = 0;
  while ((got = read(readEnd.Get(), &pid, sizeof pid)) < 0 && errno == EINTR) {
  }
  job.program = got == static_cast<ssize_t>(sizeof pid) ? pid : job.leader;
  job.statuses = std::move(readEnd);
  return job;
}

}  // namespace renfold::test
