#include "process_state.h"

#include <sys/syscall.h>

#include <fstream>
#include <string>

namespace renfold::test {
namespace {

std::string ProcFile(pid_t pid, const char* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The system call the process is blocked in (its number), or -1 while it runs.
long BlockedIn(pid_t pid) {
  const std::string call = ProcFile(pid, "syscall");
  if (call.empty() || call.starts_with("running")) return -1;
  try {
    return std::stol(call);
  } catch (const std::exception&) {
    return -1;
  }
}

// The calls a wait for input may block in.
bool IsWaitForInput(long call) {
  for (const long wait : {
#ifdef SYS_poll
           long{SYS_poll},
#endif
#ifdef SYS_epoll_wait
           long{SYS_epoll_wait},
#endif
           long{SYS_ppoll}, long{SYS_epoll_pwait}, long{SYS_pselect6}}) {
    if (call == wait) return true;
  }
  return false;
}

// Both the thread's and the process's sets of pending signals are empty.
bool NothingPending(pid_t pid) {
  const std::string status = ProcFile(pid, "status");
  for (const char* field : {"\nSigPnd:\t", "\nShdPnd:\t"}) {
    const auto at = status.find(field);
    if (at == std::string::npos) return false;
    const auto value = status.substr(at + std::char_traits<char>::length(field), 16);
    if (value != std::string(16, '0')) return false;
  }
  return true;
}

}  // namespace

bool WaitsWithNothingPending(pid_t pid) {
  return IsWaitForInput(BlockedIn(pid)) && NothingPending(pid);
}

bool SleepsWithNothingPending(pid_t pid) {
  return BlockedIn(pid) >= 0 && NothingPending(pid);
}

}  // namespace renfold::test
