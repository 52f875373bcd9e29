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
  const std::size_t count = Load().filled;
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

bool TerminalModes::DoesNothing(const Entry& entry, bool take) noexcept {
  return entry.kind == Kind::Bytes && (take ? entry.bytes.Take() : entry.bytes.Undo()).empty();
}

// A handler that ran between the change and the count would leave the change uncounted (never
// undone), or undo a change not yet made. A step whose action does nothing needs no signals held:
// its count is one exchange, which fails when a handler changed the counts since they were read.
// A take that finds the modes given back for good meanwhile is not made.
bool TerminalModes::Step(std::uint32_t read, Entry& entry, bool take, bool act,
                         Counts next) noexcept {
  if (!act || DoesNothing(entry, take)) return counts_.compare_exchange_strong(read, Pack(next));
  const SignalsHeld held;
  if (counts_.load() != read || (take && ended_.load())) return false;
  Apply(entry, take);
  counts_.store(Pack(next));
  return true;
}

TerminalModes::ModeId TerminalModes::TakeNext(Entry& entry) noexcept {
  for (;;) {
    const std::uint32_t word = counts_.load();
    const Counts now = Unpack(word);
    // Given back for a stop, the list takes its new mode with the others when it goes on; given
    // back for good, it only counts it.
    const bool takeNow = now.taken == now.filled && !ended_.load();
    const Counts next{now.filled + 1, takeNow ? now.taken + 1 : now.taken};
    if (Step(word, entry, true, takeNow, next)) return now.filled;
  }
}

std::optional<std::size_t> TerminalModes::UndoLast() noexcept {
  for (;;) {
    const std::uint32_t word = counts_.load();
    const Counts now = Unpack(word);
    if (now.taken == 0) return std::nullopt;
    const std::size_t index = now.taken - 1;
    if (Step(word, At(index), false, true, {now.filled, index})) return index;
  }
}

bool TerminalModes::TakeFirstNotTaken() noexcept {
  for (;;) {
    if (ended_.load()) return false;
    const std::uint32_t word = counts_.load();
    const Counts now = Unpack(word);
    if (now.taken >= now.filled) return false;
    if (Step(word, At(now.taken), true, true, {now.filled, now.taken + 1})) return true;
  }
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
  return id < Load().filled && At(id).bytes.Set(take, undo);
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
  if (id >= Load().filled) return;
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
  while (UndoLast()) {
  }
}

bool TerminalModes::Resume() noexcept {
  if (ended_.load() || Load().filled == 0) return false;
  while (TakeFirstNotTaken()) {
  }
  return !ended_.load();
}

void TerminalModes::GiveBack() noexcept {
  ended_.store(true);
  Suspend();
}

void TerminalModes::End() {
  ended_.store(true);
  // A handler that comes between two steps gives back the rest itself; their settles are left.
  while (const std::optional<std::size_t> index = UndoLast()) {
    if (At(*index).settle) At(*index).settle();
  }
}

}  // namespace renfold::host::linux_host
