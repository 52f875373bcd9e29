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
