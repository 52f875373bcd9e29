#include "child_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace renfold::bench {
namespace {

constexpr std::string_view kCursorQuery = "\x1b[6n";
constexpr std::string_view kCursorAnswer = "\x1b[1;1R";
// The primary device attributes, answered as a VT220-like terminal without the kitty keyboard
// protocol does (its query, CSI ? u, gets no answer).
constexpr std::string_view kAttributesQuery = "\x1b[c";
constexpr std::string_view kAttributesAnswer = "\x1b[?62;22c";

// This process's own standard descriptors, kept aside while a program's are put in their place.
std::array<int, 3> home = {-1, -1, -1};

std::size_t Occurrences(const std::string& text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

int OpenOrThrow(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  return fd;
}

// The descriptors a program gets as 0, 1 and 2, opened by this process.
struct Handles {
  std::array<int, 3> fds = {-1, -1, -1};
  ~Handles() {
    for (const int fd : fds) {
      if (fd >= 0) ::close(fd);
    }
  }
};

void NoteHangUp(int) {}

// Starts the program with the handles as its descriptors 0 to 2: they are put in place here,
// around the spawn, so that the child has nothing to do before the exec.
pid_t Spawn(const Launch& launch, const Handles& handles, ChildRun::Clock::time_point& started) {
  if (::chdir(launch.cwd.c_str()) != 0) throw std::runtime_error("no folder " + launch.cwd);
  std::vector<char*> argv;
  for (const auto& arg : launch.argv) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  for (int fd = 0; fd <= 2; ++fd) ::dup2(handles.fds[fd], fd);
  pid_t pid = -1;
  started = ChildRun::Clock::now();
  const int error = ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  for (int fd = 0; fd <= 2; ++fd) ::dup2(home[fd], fd);
  if (error != 0) throw std::runtime_error("cannot start " + launch.argv[0]);
  return pid;
}

// A process that only holds a process group of its own, for a terminal's foreground.
pid_t ForegroundHolder() {
  const pid_t holder = ::fork();
  if (holder < 0) throw std::runtime_error("fork failed");
  if (holder == 0) {
    ::setpgid(0, 0);
    for (;;) ::pause();
  }
  ::setpgid(holder, holder);
  return holder;
}

}  // namespace

void BecomeSessionLeader() {
  std::fflush(nullptr);
  const pid_t leader = ::fork();
  if (leader < 0) throw std::runtime_error("fork failed");
  if (leader > 0) {
    int status = 0;
    while (::waitpid(leader, &status, 0) < 0 && errno == EINTR) {
    }
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
  }
  ::setsid();
  // Giving a terminal up sends this process SIGHUP: a handler (not an ignore, which programs
  // started would inherit) lets it pass.
  struct sigaction hangUp {};
  hangUp.sa_handler = NoteHangUp;
  ::sigaction(SIGHUP, &hangUp, nullptr);
  for (int fd = 0; fd <= 2; ++fd) home[fd] = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
}

ChildRun::ChildRun(const Launch& launch)
    : answers_(launch.answers), positionOnly_(launch.positionOnly) {
  Handles handles;
  if (launch.terminal) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
      throw std::runtime_error("no pseudo-terminal");
    }
    const winsize size{25, 80, 0, 0};
    ::ioctl(master_, TIOCSWINSZ, &size);
    // This process leads a session without a terminal: the slave becomes its controlling
    // terminal, which the program inherits, with this process's group in the foreground.
    slave_ = OpenOrThrow(::ptsname(master_), O_RDWR);
    ::ioctl(slave_, TIOCSCTTY, 0);
    if (launch.background) {
      foreground_ = ForegroundHolder();
      ::tcsetpgrp(slave_, foreground_);
    }
    for (int& fd : handles.fds) fd = ::fcntl(slave_, F_DUPFD_CLOEXEC, 3);
  } else {
    for (int& fd : handles.fds) fd = OpenOrThrow("/dev/null", O_RDWR);
  }
  if (!launch.stdinPath.empty()) {
    ::close(handles.fds[0]);
    handles.fds[0] = OpenOrThrow(launch.stdinPath, O_RDONLY);
  }
  if (!launch.stdoutPath.empty()) {
    ::close(handles.fds[1]);
    handles.fds[1] = OpenOrThrow(launch.stdoutPath, O_WRONLY | O_CREAT | O_TRUNC);
  }
  pid_ = Spawn(launch, handles, started_);
  pidFd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
}

ChildRun::~ChildRun() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  ReleaseTerminal();
  if (pidFd_ >= 0) ::close(pidFd_);
}

void ChildRun::ReleaseTerminal() {
  if (slave_ >= 0) {
    ::ioctl(slave_, TIOCNOTTY);
    ::close(slave_);
    slave_ = -1;
  }
  if (master_ >= 0) {
    ::close(master_);
    master_ = -1;
  }
  if (foreground_ > 0) {
    ::kill(foreground_, SIGKILL);
    ::waitpid(foreground_, nullptr, 0);
    foreground_ = -1;
  }
}

// Whether the program has ended; a program that stops is killed and counts as ended.
bool ChildRun::Reap(bool block) {
  if (pid_ <= 0) return true;
  int status = 0;
  rusage usage{};
  const pid_t got = ::wait4(pid_, &status, (block ? 0 : WNOHANG) | WUNTRACED, &usage);
  if (got != pid_) return false;
  ended_ = Clock::now();
  cpuUs_ = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
  faults_ = usage.ru_minflt + usage.ru_majflt;
  if (WIFSTOPPED(status)) {
    stopped_ = true;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
  }
  status_ = status;
  pid_ = -1;
  return true;
}

void ChildRun::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n <= 0) throw std::runtime_error("terminal input refused");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool ChildRun::Pump(int timeoutMs) {
  if (master_ < 0) return false;
  pollfd wait{master_, POLLIN, 0};
  if (::poll(&wait, 1, timeoutMs) <= 0) return false;
  char buffer[4096];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n <= 0) return false;
  output_.append(buffer, static_cast<std::size_t>(n));
  if (answers_) AnswerQueries();
  return true;
}

void ChildRun::AnswerQueries() {
  for (const std::size_t count = Occurrences(output_, kCursorQuery); queriesSeen_ < count;
       ++queriesSeen_) {
    Send(kCursorAnswer);
  }
  for (const std::size_t count = Occurrences(output_, kAttributesQuery); attributesSeen_ < count;
       ++attributesSeen_) {
    if (!positionOnly_) Send(kAttributesAnswer);
  }
}

bool ChildRun::WaitFor(const std::function<bool(const std::string&)>& done) {
  while (!done(output_)) {
    if (Reap(false)) {
      while (Pump(0)) {
      }
      return done(output_);
    }
    Pump(20);
  }
  return true;
}

pid_t ChildRun::ProgramPid() {
  std::ifstream children("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) +
                         "/children");
  pid_t child = 0;
  if (children >> child) return child;  // under strace, the traced program
  return pid_;
}

// Blocked in poll(..., -1) or ppoll(..., NULL, ...), sleeping.
bool ChildRun::ProgramIdle() {
  const std::string dir = "/proc/" + std::to_string(ProgramPid());
  std::ifstream statFile(dir + "/stat");
  std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'S') {
    return false;
  }
  std::ifstream syscallFile(dir + "/syscall");
  std::string number, a1, a2, a3;
  syscallFile >> number >> a1 >> a2 >> a3;
  const bool endless = a3 == "0xffffffff" || a3 == "0xffffffffffffffff";
  return (number == "7" && endless) || (number == "271" && a3 == "0x0");
}

void ChildRun::WaitIdle() {
  for (;;) {
    while (Pump(0)) {
    }
    if (pid_ <= 0) return;
    int unread = 0;
    ::ioctl(slave_, FIONREAD, &unread);
    if (unread == 0 && ProgramIdle() && !Pump(1)) return;
    if (Reap(false)) return;
    Pump(1);
  }
}

int ChildRun::Finish() {
  if (master_ < 0) {
    Reap(true);
    return status_;
  }
  // The end shows on the process descriptor; a stop only to a look between reads.
  while (!Reap(false)) {
    std::array<pollfd, 2> wait{pollfd{master_, POLLIN, 0}, pollfd{pidFd_, POLLIN, 0}};
    if (::poll(wait.data(), pidFd_ >= 0 ? 2 : 1, 20) > 0 && (wait[0].revents & POLLIN) != 0) {
      Pump(0);
    }
  }
  while (Pump(0)) {
  }
  return status_;
}

void ChildRun::Terminate() {
  if (pid_ > 0) ::kill(pid_, SIGTERM);
  Finish();
}

RunTimes TimedRun(const Launch& launch) {
  ChildRun run(launch);
  run.Finish();
  if (run.Stopped()) return {-1, run.CpuUs(), run.Faults()};
  return {std::chrono::duration<double, std::micro>(run.Ended() - run.Started()).count(),
          run.CpuUs(), run.Faults()};
}

namespace {

std::string TraceFile() {
  char path[] = "/tmp/renfold-bench-trace-XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd >= 0) ::close(fd);
  return path;
}

// Lines of a trace that are system calls (not signals, exits or the second half of a call).
long CountCalls(const std::string& path) {
  std::ifstream in(path);
  long calls = 0;
  for (std::string line; std::getline(in, line);) {
    if (Contains(line, "+++") || Contains(line, "--- ") || Contains(line, " resumed>")) continue;
    ++calls;
  }
  ::unlink(path.c_str());
  return calls;
}

Launch Traced(Launch launch, const std::string& trace) {
  std::vector<std::string> argv = {"strace", "-f", "-qq", "-o", trace};
  argv.insert(argv.end(), launch.argv.begin(), launch.argv.end());
  launch.argv = argv;
  return launch;
}

}  // namespace

long SystemCalls(const Launch& launch) {
  const std::string trace = TraceFile();
  {
    ChildRun run(Traced(launch, trace));
    run.Finish();
  }
  return CountCalls(trace);
}

long SystemCallsOfSession(Launch launch, const std::function<void(ChildRun&)>& drive) {
  const std::string trace = TraceFile();
  {
    ChildRun run(Traced(std::move(launch), trace));
    drive(run);
    run.Finish();
  }
  return CountCalls(trace);
}

}  // namespace renfold::bench
