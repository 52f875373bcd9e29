#include "child_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace renfold::bench {
namespace {

constexpr std::string_view kCursorQuery = "\x1b[6n";
constexpr std::string_view kCursorAnswer = "\x1b[1;1R";
// The primary device attributes, answered as a VT220-like terminal without the kitty keyboard
// protocol does (its query, CSI ? u, gets no answer).
constexpr std::string_view kAttributesQuery = "\x1b[c";
constexpr std::string_view kAttributesAnswer = "\x1b[?62;22c";

std::size_t Occurrences(const std::string& text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

void Redirect(const std::string& path, int flags, int target) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) ::_exit(126);
  ::dup2(fd, target);
}

[[noreturn]] void StartChild(const Launch& launch, const char* slaveName) {
  ::setsid();
  if (slaveName != nullptr) {
    const int tty = ::open(slaveName, O_RDWR);  // the first terminal of the session: ours
    if (tty < 0) ::_exit(126);
    ::ioctl(tty, TIOCSCTTY, 0);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(tty, fd);
    if (tty > 2) ::close(tty);
  } else {
    Redirect("/dev/null", O_RDWR, 0);
    Redirect("/dev/null", O_RDWR, 1);
    Redirect("/dev/null", O_RDWR, 2);
  }
  if (!launch.stdinPath.empty()) Redirect(launch.stdinPath, O_RDONLY, 0);
  if (!launch.stdoutPath.empty()) Redirect(launch.stdoutPath, O_WRONLY | O_CREAT | O_TRUNC, 1);
  if (::chdir(launch.cwd.c_str()) != 0) ::_exit(126);
  std::vector<char*> argv;
  for (const auto& arg : launch.argv) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  ::execvp(argv[0], argv.data());
  ::_exit(127);
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

}  // namespace

ChildRun::ChildRun(const Launch& launch) {
  std::string slaveName;
  if (launch.terminal) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
      throw std::runtime_error("no pseudo-terminal");
    }
    slaveName = ::ptsname(master_);
    const winsize size{25, 80, 0, 0};
    ::ioctl(master_, TIOCSWINSZ, &size);
    // Kept open here so that the end of the program's output does not hang up the master
    // before it has been read, and to see the program's unread input.
    slave_ = ::open(slaveName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  started_ = Clock::now();
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) StartChild(launch, launch.terminal ? slaveName.c_str() : nullptr);
}

ChildRun::~ChildRun() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
}

void ChildRun::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n <= 0) throw std::runtime_error("terminal input refused");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool ChildRun::Pump(int timeoutMs) {
  if (master_ < 0 || ended_) return false;
  pollfd wait{master_, POLLIN, 0};
  if (::poll(&wait, 1, timeoutMs) <= 0) return false;
  char buffer[4096];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n <= 0) {
    if (n < 0 && errno == EINTR) return false;
    ended_ = true;
    return false;
  }
  output_.append(buffer, static_cast<std::size_t>(n));
  AnswerQueries();
  return true;
}

void ChildRun::AnswerQueries() {
  for (const std::size_t count = Occurrences(output_, kCursorQuery); queriesSeen_ < count;
       ++queriesSeen_) {
    Send(kCursorAnswer);
  }
  for (const std::size_t count = Occurrences(output_, kAttributesQuery); attributesSeen_ < count;
       ++attributesSeen_) {
    Send(kAttributesAnswer);
  }
}

bool ChildRun::WaitFor(const std::function<bool(const std::string&)>& done) {
  while (!done(output_)) {
    if (ended_) return false;
    if (!Pump(50)) {
      int status = 0;
      if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return done(output_);
      }
    }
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
    int unread = 0;
    ::ioctl(slave_, FIONREAD, &unread);
    if (unread == 0 && ProgramIdle() && !Pump(1)) return;
    if (ended_) return;
    Pump(1);
  }
}

int ChildRun::Finish() {
  if (slave_ >= 0) {
    ::close(slave_);
    slave_ = -1;
  }
  while (!ended_ && master_ >= 0) Pump(-1);
  int status = 0;
  if (pid_ > 0) ::waitpid(pid_, &status, 0);
  pid_ = -1;
  return status;
}

void ChildRun::Terminate() {
  if (pid_ > 0) ::kill(pid_, SIGTERM);
  Finish();
}

double TimedRunUs(const Launch& launch) {
  ChildRun run(launch);
  run.Finish();
  const auto elapsed = ChildRun::Clock::now() - run.Started();
  return std::chrono::duration<double, std::micro>(elapsed).count();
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
  ChildRun run(Traced(launch, trace));
  run.Finish();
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
