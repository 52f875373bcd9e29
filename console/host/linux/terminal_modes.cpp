#include "console/host/linux/terminal_modes.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>

#include "console/host/linux/write_all.h"

namespace renfold::host::linux_host {
namespace {

// The C library's tcsetattr reads the mode before and after setting it (three calls); on Linux
// the C library's termios begins with the kernel's, so the mode is set with one call.
bool SetTermios(int tty, const termios& mode) noexcept {
  int result = 0;
  do {
#if defined(__linux__) && (defined(__x86_64__) || defined(__i386__) || defined(__aarch64__))
    static_assert(offsetof(termios, c_cc) == 17 && sizeof(termios) >= 36);
    result = ::ioctl(tty, TCSETS, &mode);
#else
    result = ::tcsetattr(tty, TCSANOW, &mode);
#endif
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

// Holds off every signal for its lifetime but the terminal's own stop signals: with SIGTTOU
// blocked, a process in the background would change the terminal instead of stopping.
class SignalsHeld {
 public:
  SignalsHeld() noexcept {
    sigset_t held;
    sigfillset(&held);
    sigdelset(&held, SIGTTOU);
    sigdelset(&held, SIGTTIN);
    pthread_sigmask(SIG_BLOCK, &held, &previous_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_{};
};

}  // namespace

TerminalModes::Entry* TerminalModes::NextFree() noexcept {
  const std::size_t count = count_.load();
  if (!HasTerminal() || ended_.load() || count == kMaxModes) return nullptr;
  std::unique_ptr<Entry>& entry = entries_[count];
  if (!entry) {
    try {
      entry = std::make_unique<Entry>();
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  return entry.get();
}

// A handler that ran between the change and the count would leave the change unmarked (never
// undone), or undo a change not yet made.
TerminalModes::ModeId TerminalModes::TakeNext(Entry& entry) noexcept {
  // Taking an entry that writes nothing changes nothing a handler could find half done.
  if (entry.kind == Kind::Bytes && entry.bytes.Take().empty()) return MarkTaken();
  const SignalsHeld held;
  Apply(entry, true);
  return MarkTaken();
}

TerminalModes::ModeId TerminalModes::MarkTaken() noexcept {
  taken_.store(true);
  return count_.fetch_add(1);
}

std::optional<TerminalModes::ModeId> TerminalModes::TakeBytes(std::string_view take,
                                                              std::string_view undo,
                                                              Settle settle) {
  Entry* entry = NextFree();
  if (entry == nullptr || !entry->bytes.Set(take, undo)) return std::nullopt;
  entry->kind = Kind::Bytes;
  entry->settle = std::move(settle);
  return TakeNext(*entry);
}

bool TerminalModes::SetBytes(ModeId id, std::string_view take, std::string_view undo) {
  return id < count_.load() && At(id).bytes.Set(take, undo);
}

std::optional<TerminalModes::ModeId> TerminalModes::TakeIoctl(unsigned long request, int take,
                                                              int undo) {
  Entry* entry = NextFree();
  if (entry == nullptr) return std::nullopt;
  entry->kind = Kind::Ioctl;
  entry->request = request;
  entry->takeArgument.store(take);
  entry->undoArgument.store(undo);
  return TakeNext(*entry);
}

void TerminalModes::SetIoctl(ModeId id, int take, int undo) noexcept {
  if (id >= count_.load()) return;
  At(id).takeArgument.store(take);
  At(id).undoArgument.store(undo);
}

std::optional<TerminalModes::ModeId> TerminalModes::TakeTermios(const termios& taken,
                                                                const termios& saved) {
  Entry* entry = NextFree();
  if (entry == nullptr) return std::nullopt;
  entry->kind = Kind::Termios;
  entry->taken = taken;
  entry->saved = saved;
  return TakeNext(*entry);
}

TerminalModes::~TerminalModes() {
  if (const int fd = reopened_.exchange(-1); fd >= 0) ::close(fd);
}

void TerminalModes::SetDevice(std::string_view path, dev_t device) noexcept {
  devicePath_.fill('\0');
  device_ = device;
  if (path.size() <= kMaxPath) path.copy(devicePath_.data(), path.size());
}

int TerminalModes::Reopened() noexcept {
  if (const int fd = reopened_.load(); fd >= 0) return fd;
  if (devicePath_[0] == '\0') return -1;
  // Never as the controlling terminal: the session that had it is gone.
  int fd = -1;
  do {
    fd = ::open(devicePath_.data(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !S_ISCHR(opened.st_mode) || opened.st_rdev != device_) {
    ::close(fd);
    return -1;
  }
  int expected = -1;
  if (!reopened_.compare_exchange_strong(expected, fd)) {
    ::close(fd);  // a handler opened it meanwhile
    return expected;
  }
  return fd;
}

// Only the undo goes through a fresh open: a hung-up terminal is never taken again.
void TerminalModes::Apply(const Entry& entry, bool take) noexcept {
  const int fd = take ? -1 : reopened_.load();
  if (ApplyOn(fd >= 0 ? fd : tty_, entry, take) || errno != EIO || fd >= 0 || take) return;
  if (const int fresh = Reopened(); fresh >= 0) ApplyOn(fresh, entry, take);
}

bool TerminalModes::ApplyOn(int fd, const Entry& entry, bool take) noexcept {
  switch (entry.kind) {
    case Kind::Bytes:
      return WriteAll(fd, take ? entry.bytes.Take() : entry.bytes.Undo());
    case Kind::Ioctl: {
      const int argument = take ? entry.takeArgument.load() : entry.undoArgument.load();
      int result = 0;
      do {
        result = ::ioctl(fd, entry.request, static_cast<unsigned long>(argument));
      } while (result != 0 && errno == EINTR);
      return result == 0;
    }
    case Kind::Termios:
      return SetTermios(fd, take ? entry.taken : entry.saved);
  }
  return true;
}

void TerminalModes::Suspend() noexcept {
  if (!taken_.exchange(false)) return;
  for (std::size_t i = count_.load(); i > 0; --i) Apply(At(i - 1), false);
}

bool TerminalModes::Resume() noexcept {
  if (ended_.load() || count_.load() == 0) return false;
  if (taken_.exchange(true)) return true;
  for (std::size_t i = 0; i < count_.load(); ++i) Apply(At(i), true);
  return true;
}

void TerminalModes::GiveBack() noexcept {
  ended_.store(true);
  Suspend();
}

void TerminalModes::End() {
  ended_.store(true);
  if (!taken_.exchange(false)) return;
  for (std::size_t i = count_.load(); i > 0; --i) {
    Entry& entry = At(i - 1);
    Apply(entry, false);
    if (entry.settle) entry.settle();
  }
}

}  // namespace renfold::host::linux_host
