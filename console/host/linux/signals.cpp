#include "console/host/linux/signals.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>

#include "console/host/linux/terminal_keyboard.h"

namespace renfold::host::linux_host {
namespace {

// Set once by InstallSignalHandlers before any handler can run; only read by the handlers.
SignalTargets gTargets;
std::atomic<bool> gInstalled{false};
// Counts SIGCONT deliveries, so that a stop that did not happen is noticed.
std::atomic<unsigned> gContinues{0};

// A handler must leave errno as it found it.
class ErrnoKeeper {
 public:
  ErrnoKeeper() : saved_(errno) {}
  ~ErrnoKeeper() { errno = saved_; }
  ErrnoKeeper(const ErrnoKeeper&) = delete;
  ErrnoKeeper& operator=(const ErrnoKeeper&) = delete;

 private:
  int saved_;
};

TtySession* Terminal() noexcept {
  TtySession* tty = gTargets.tty;
  return (tty != nullptr && !tty->Headless()) ? tty : nullptr;
}

void GiveBackTerminal() noexcept {
  TtySession* tty = Terminal();
  if (tty == nullptr) return;
  if (gTargets.restore != nullptr) WriteAll(tty->fd(), gTargets.restore->Restore());
  tty->SuspendRawMode();
}

void TakeTerminalAgain() noexcept {
  TtySession* tty = Terminal();
  if (tty == nullptr || !tty->ReenterRawMode()) return;
  if (gTargets.restore != nullptr) WriteAll(tty->fd(), gTargets.restore->Resume());
}

void SetDisposition(int signal, void (*handler)(int), int flags) noexcept {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal, &action, nullptr);
}

// Delivers the signal again with its default action, at once.
void RaiseByDefault(int signal) noexcept {
  SetDisposition(signal, SIG_DFL, 0);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
}

[[noreturn]] void DieBy(int signal) noexcept {
  RaiseByDefault(signal);
  _exit(128 + signal);  // only if the default action did not end the process
}

// Ends a blocked wait of the program.
void WakeTheProgram() noexcept {
  if (gTargets.wakeFd >= 0) TerminalKeyboard::Wake(gTargets.wakeFd);
}

void OnBreakKey(int /*signal*/) {
  const ErrnoKeeper keep;
  if (KeyWatch* watch = gTargets.watch) watch->Inspect(BreakKeyEvent());
  WakeTheProgram();
}

void OnEnd(int signal) {
  GiveBackTerminal();
  DieBy(signal);
}

void OnHangUp(int signal) {
  DieBy(signal);  // the terminal is gone: nothing is written to it
}

void OnStopRequest(int signal);

void OnContinue(int /*signal*/) {
  const ErrnoKeeper keep;
  gContinues.fetch_add(1);
  TakeTerminalAgain();
}

void OnStopRequest(int signal) {
  const ErrnoKeeper keep;
  GiveBackTerminal();
  const unsigned continues = gContinues.load();
  RaiseByDefault(signal);  // stops here until SIGCONT, whose handler takes the terminal again
  SetDisposition(signal, &OnStopRequest, SA_RESTART);
  // An orphaned process group is not stopped, and no SIGCONT comes.
  if (gContinues.load() == continues) TakeTerminalAgain();
}

void OnDivideError(int signal, siginfo_t* info, void* /*context*/) {
  // Sent by another process: no instruction of ours faulted, and the program may be anywhere
  // (inside the allocator, halfway through a write), so the error is posted for later.
  DivideErrorHandler* handler = gTargets.divideError;
  if (handler != nullptr && info != nullptr && info->si_code <= 0) {
    const ErrnoKeeper keep;
    if (handler->OnSent()) {
      WakeTheProgram();
      return;
    }
  }
  if (handler != nullptr) handler->OnFault();
  OnEnd(signal);
}

struct Disposition {
  int signal;
  void (*handler)(int);
  int flags;
};

const std::array<Disposition, 11> kDispositions = {{
    {SIGINT, &OnBreakKey, 0},  // a blocked wait must wake
    {SIGTERM, &OnEnd, 0},
    {SIGQUIT, &OnEnd, 0},
    {SIGHUP, &OnHangUp, 0},
    {SIGSEGV, &OnEnd, 0},
    {SIGBUS, &OnEnd, 0},
    {SIGILL, &OnEnd, 0},
    {SIGABRT, &OnEnd, 0},
    {SIGTSTP, &OnStopRequest, SA_RESTART},
    {SIGCONT, &OnContinue, SA_RESTART},
    {SIGPIPE, SIG_IGN, 0},
}};

// The dispositions found at installation, put back by RemoveSignalHandlers.
std::array<struct sigaction, kDispositions.size()> gPrevious{};
struct sigaction gPreviousDivideError {};

}  // namespace

KeyEvent BreakKeyEvent() noexcept {
  KeyEvent event;
  event.scan = scan::kScrollLockOrBreak;
  event.extended = true;
  event.ctrl = true;
  return event;
}

bool InstallSignalHandlers(const SignalTargets& targets) {
  if (gInstalled.exchange(true)) return false;
  gTargets = targets;
  for (std::size_t i = 0; i < kDispositions.size(); ++i) {
    const Disposition& d = kDispositions[i];
    struct sigaction action {};
    action.sa_handler = d.handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = d.flags;
    sigaction(d.signal, &action, &gPrevious[i]);
  }
  struct sigaction divide {};
  divide.sa_sigaction = &OnDivideError;
  sigemptyset(&divide.sa_mask);
  divide.sa_flags = SA_SIGINFO;  // tells a real fault from a signal sent by someone
  sigaction(SIGFPE, &divide, &gPreviousDivideError);
  return true;
}

void RemoveSignalHandlers() {
  if (!gInstalled.load()) return;
  for (std::size_t i = 0; i < kDispositions.size(); ++i) {
    sigaction(kDispositions[i].signal, &gPrevious[i], nullptr);
  }
  sigaction(SIGFPE, &gPreviousDivideError, nullptr);
  gTargets = SignalTargets{};
  gInstalled.store(false);
}

}  // namespace renfold::host::linux_host
