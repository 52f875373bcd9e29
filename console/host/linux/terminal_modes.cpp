#include "console/host/linux/terminal_modes.h"

#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>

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
void SetTermios(int tty, const termios& mode) noexcept {
#if defined(__linux__) && (defined(__x86_64__) || defined(__i386__) || defined(__aarch64__))
  static_assert(offsetof(termios, c_cc) == 17 && sizeof(termios) >= 36);
  while (::ioctl(tty, TCSETS, &mode) != 0 && errno == EINTR) {
  }
#else
  while (::tcsetattr(tty, TCSANOW, &mode) != 0 && errno == EINTR) {
  }
#endif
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
  if (!entries_) {
    try {
      entries_ = std::make_unique<std::array<Entry, kMaxModes>>();
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  return &At(count);
}

bool TerminalModes::DoesNothing(const Entry& entry, bool take) noexcept {
  return entry.kind == Kind::Bytes && (take ? entry.bytes.Take() : entry.bytes.Undo()).empty();
}

// A handler that ran between the change and the count would leave the change uncounted (never
// undone), or undo a change not yet made. A step whose action does nothing needs no signals held:
// its count is one exchange, which fails when a handler changed the counts since they were read.
TerminalModes::ModeId TerminalModes::TakeNext(Entry& entry) noexcept {
  for (;;) {
    std::uint32_t word = counts_.load();
    const Counts now = Unpack(word);
    // Given back for a stop, the list takes its new mode with the others when it goes on.
    const bool takeNow = now.taken == now.filled;
    const Counts next{now.filled + 1, takeNow ? now.taken + 1 : now.taken};
    if (!takeNow || DoesNothing(entry, true)) {
      if (counts_.compare_exchange_strong(word, Pack(next))) return now.filled;
      continue;
    }
    const SignalsHeld held;
    if (counts_.load() != word) continue;
    Apply(entry, true);
    counts_.store(Pack(next));
    return now.filled;
  }
}

std::optional<std::size_t> TerminalModes::UndoLast() noexcept {
  for (;;) {
    std::uint32_t word = counts_.load();
    const Counts now = Unpack(word);
    if (now.taken == 0) return std::nullopt;
    const std::size_t index = now.taken - 1;
    const Counts next{now.filled, index};
    if (DoesNothing(At(index), false)) {
      if (counts_.compare_exchange_strong(word, Pack(next))) return index;
      continue;
    }
    const SignalsHeld held;
    if (counts_.load() != word) continue;
    Apply(At(index), false);
    counts_.store(Pack(next));
    return index;
  }
}

bool TerminalModes::TakeFirstNotTaken() noexcept {
  for (;;) {
    if (ended_.load()) return false;
    std::uint32_t word = counts_.load();
    const Counts now = Unpack(word);
    if (now.taken >= now.filled) return false;
    const Counts next{now.filled, now.taken + 1};
    if (DoesNothing(At(now.taken), true)) {
      if (counts_.compare_exchange_strong(word, Pack(next))) return true;
      continue;
    }
    const SignalsHeld held;
    if (ended_.load() || counts_.load() != word) continue;
    Apply(At(now.taken), true);
    counts_.store(Pack(next));
    return true;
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

void TerminalModes::Apply(const Entry& entry, bool take) const noexcept {
  switch (entry.kind) {
    case Kind::Bytes:
      WriteAll(tty_, take ? entry.bytes.Take() : entry.bytes.Undo());
      return;
    case Kind::Ioctl: {
      const int argument = take ? entry.takeArgument.load() : entry.undoArgument.load();
      while (::ioctl(tty_, entry.request, static_cast<unsigned long>(argument)) != 0 &&
             errno == EINTR) {
      }
      return;
    }
    case Kind::Termios:
      SetTermios(tty_, take ? entry.taken : entry.saved);
      return;
  }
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
