#include "console/host/linux/print_spooler.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace renfold::host::linux_host {
namespace {

// The parts of posix_spawn's set-up, released on every way out.
class SpawnSetup {
 public:
  SpawnSetup() {
    ::posix_spawn_file_actions_init(&actions_);
    ::posix_spawnattr_init(&attributes_);
  }
  ~SpawnSetup() {
    ::posix_spawn_file_actions_destroy(&actions_);
    ::posix_spawnattr_destroy(&attributes_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // The child reads the pipe, writes nowhere, and starts with default signal handling and an
  // empty signal mask (the program ignores SIGPIPE), in a process group of its own.
  bool Prepare(int input) {
    sigset_t all;
    sigset_t none;
    ::sigfillset(&all);
    ::sigemptyset(&none);
    return ::posix_spawn_file_actions_adddup2(&actions_, input, STDIN_FILENO) == 0 &&
           ::posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) ==
               0 &&
           ::posix_spawn_file_actions_adddup2(&actions_, STDOUT_FILENO, STDERR_FILENO) == 0 &&
           ::posix_spawnattr_setsigdefault(&attributes_, &all) == 0 &&
           ::posix_spawnattr_setsigmask(&attributes_, &none) == 0 &&
           ::posix_spawnattr_setpgroup(&attributes_, 0) == 0 &&
           ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK |
                                                        POSIX_SPAWN_SETPGROUP) == 0;
  }

  // file: the program's path; name: its name, the child's argv[0].
  bool Spawn(const std::string& file, const char* name, pid_t& child) {
    std::array<char*, 2> argv = {const_cast<char*>(name), nullptr};
    return ::posix_spawn(&child, file.c_str(), &actions_, &attributes_, argv.data(), environ) == 0;
  }

 private:
  posix_spawn_file_actions_t actions_{};
  posix_spawnattr_t attributes_{};
};

// The folders of PATH that are absolute, in order; without PATH the C library's default.
std::vector<std::string> AbsoluteSearchFolders() {
  const char* const variable = std::getenv("PATH");
  const std::string_view path = variable != nullptr ? variable : "/bin:/usr/bin";
  std::vector<std::string> folders;
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find(':', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view folder = path.substr(start, end - start);
    if (folder.starts_with('/')) folders.emplace_back(folder);
    start = end + 1;
  }
  return folders;
}

}  // namespace

bool PrintSpooler::Start() {
  ReapEnded();
  std::array<int, 2> ends{};
  if (::pipe2(ends.data(), O_CLOEXEC) != 0) return false;
  OwnedFd readEnd(ends[0]);
  OwnedFd writeEnd(ends[1]);
  // Only the program's end: the spooler reads as usual, blocking.
  const int flags = ::fcntl(writeEnd.Get(), F_GETFL);
  if (flags < 0 || ::fcntl(writeEnd.Get(), F_SETFL, flags | O_NONBLOCK) != 0) return false;
  SpawnSetup setup;
  if (!setup.Prepare(readEnd.Get())) return false;
  const std::vector<std::string> folders = AbsoluteSearchFolders();
  running_.reserve(running_.size() + 1);
  for (const char* name : {"lp", "lpr"}) {
    for (const std::string& folder : folders) {
      const std::string file = folder + "/" + name;
      pid_t child = -1;
      if (::access(file.c_str(), X_OK) != 0 || !setup.Spawn(file, name, child)) continue;
      running_.push_back(child);
      pipe_ = std::move(writeEnd);
      return true;
    }
  }
  return false;
}

PrinterWrite PrintSpooler::Write(std::string_view bytes) {
  PrinterWrite result;
  if (bytes.empty()) return result;
  if (!pipe_.Valid() && !Start()) {
    result.end = PrinterWrite::End::Failed;
    return result;
  }
  while (result.written < bytes.size()) {
    const std::string_view rest = bytes.substr(result.written);
    const ssize_t written = ::write(pipe_.Get(), rest.data(), rest.size());
    if (written > 0) {
      result.written += static_cast<std::size_t>(written);
      stall_.Progress();
    } else if (written < 0 && errno == EAGAIN) {
      result.end = PrinterWrite::End::Full;
      return result;
    } else if (written == 0 || errno != EINTR) {
      Close();  // broken: the next write starts a new spooler
      result.end = PrinterWrite::End::Failed;
      return result;
    }
  }
  return result;
}

PrinterWaitEnd PrintSpooler::Await() {
  if (!pipe_.Valid()) return PrinterWaitEnd::Room;  // the write that follows says what is wrong
  if (!stall_.Exceeded()) {
    const auto start = std::chrono::steady_clock::now();
    InputWait::WriteOutcome outcome;
    if (wait_ != nullptr) {
      outcome = wait_->WaitToWrite(pipe_.Get(), takeInKeys_ ? keys_ : -1, stall_.LeftMs());
    } else {
      pollfd room{pipe_.Get(), POLLOUT, 0};
      if (::poll(&room, 1, stall_.LeftMs()) > 0) outcome.sinkEvents = room.revents;
    }
    // A broken pipe shows in the write that follows.
    if (outcome.sinkEvents != 0) return PrinterWaitEnd::Room;
    stall_.Waited(std::chrono::steady_clock::now() - start);
    if (outcome.otherReady && !takeInKeys_()) keys_ = -1;  // the terminal has ended
    if (outcome.woken || outcome.otherReady) return PrinterWaitEnd::Interrupted;
    if (!stall_.Exceeded()) return PrinterWaitEnd::Interrupted;  // poll() ended by a signal
  }
  Close();
  return PrinterWaitEnd::Failed;
}

void PrintSpooler::Close() {
  pipe_.Reset();
  ReapEnded();
}

void PrintSpooler::ReapEnded() noexcept {
  std::erase_if(running_, [](pid_t child) noexcept {
    int status = 0;
    pid_t reaped = 0;
    do {
      reaped = ::waitpid(child, &status, WNOHANG);
    } while (reaped < 0 && errno == EINTR);
    return reaped != 0;  // reaped now, or no longer a child to reap
  });
}

}  // namespace renfold::host::linux_host
