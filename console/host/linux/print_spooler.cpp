#include "console/host/linux/print_spooler.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <initializer_list>
#include <utility>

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
  // empty signal mask (the program ignores SIGPIPE).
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
           ::posix_spawnattr_setflags(&attributes_,
                                      POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) == 0;
  }

  bool Spawn(const char* program, pid_t& child) {
    std::array<char*, 2> argv = {const_cast<char*>(program), nullptr};
    return ::posix_spawnp(&child, program, &actions_, &attributes_, argv.data(), environ) == 0;
  }

 private:
  posix_spawn_file_actions_t actions_{};
  posix_spawnattr_t attributes_{};
};

}  // namespace

bool PrintSpooler::Start() {
  std::array<int, 2> ends{};
  if (::pipe2(ends.data(), O_CLOEXEC) != 0) return false;
  OwnedFd readEnd(ends[0]);
  OwnedFd writeEnd(ends[1]);
  SpawnSetup setup;
  if (!setup.Prepare(readEnd.Get())) return false;
  for (const char* program : {"lp", "lpr"}) {
    if (setup.Spawn(program, child_)) {
      pipe_ = std::move(writeEnd);
      return true;
    }
  }
  child_ = -1;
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
  if (child_ < 0) return;
  int status = 0;
  while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
  }
  child_ = -1;
}

}  // namespace renfold::host::linux_host
