#include "console/host/linux/print_spooler.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "console/host/linux/write_all.h"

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

bool PrintSpooler::Write(std::string_view bytes) {
  if (bytes.empty()) return true;
  if (!pipe_.Valid() && !Start()) return false;
  if (WriteAll(pipe_.Get(), bytes)) return true;
  Close();
  return false;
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
