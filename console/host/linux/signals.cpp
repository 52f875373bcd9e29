#include "console/host/linux/signals.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>

#include "console/host/linux/input_wait.h"
#include "console/host/linux/write_all.h"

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

TerminalModes* Terminal() noexcept {
  TerminalModes* modes = gTargets.modes;
  return (modes != nullptr && modes->HasTerminal()) ? modes : nullptr;
}

void GiveBackTerminal() noexcept {
  if (TerminalModes* modes = Terminal()) modes->Suspend();
}

void TakeTerminalAgain() noexcept {
  if (TerminalModes* modes = Terminal()) modes->Resume();
}

// previous, when given, receives the disposition that the signal had.
void SetDisposition(int signal, void (*handler)(int), int flags,
                    struct sigaction* previous = nullptr) noexcept {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal, &action, previous);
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
  if (gTargets.wakeFd >= 0) InputWait::Wake(gTargets.wakeFd);
}

void OnBreakKey(int /*signal*/) {
  const ErrnoKeeper keep;
  if (KeyWatch* watch = gTargets.watch) watch->Inspect(BreakKeyEvent());
  WakeTheProgram();
}

// The handler of every ending signal and of the crashes.
constexpr void (*kOnEnd)(int) = &EndAsBySignal;

void OnStopRequest(int signal);

// The screen is drawn again in the program's own flow, at its next flush.
void RequestRedraw() noexcept {
  if (gTargets.redraw == nullptr) return;
  gTargets.redraw->Set();
  WakeTheProgram();
}

void OnResize(int /*signal*/) {
  const ErrnoKeeper keep;
  RequestRedraw();
}

void OnContinue(int /*signal*/) {
  const ErrnoKeeper keep;
  gContinues.fetch_add(1);
  TakeTerminalAgain();
  RequestRedraw();  // the shell wrote on the terminal while the program was stopped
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
  EndAsBySignal(signal);
}

struct Disposition {
  int signal;
  void (*handler)(int);
  int flags;
};

const Disposition kDispositions[] = {
    {SIGINT, &OnBreakKey, 0},  // a blocked wait must wake
    {SIGSEGV, kOnEnd, 0},
    {SIGBUS, kOnEnd, 0},
    {SIGILL, kOnEnd, 0},
    {SIGABRT, kOnEnd, 0},
    {SIGTSTP, &OnStopRequest, SA_RESTART},
    {SIGCONT, &OnContinue, SA_RESTART},
    {SIGWINCH, &OnResize, SA_RESTART},
    {SIGPIPE, SIG_IGN, 0},
};

// Every other signal whose default action ends the process: the terminal is given back first.
// (A hang-up sent by another process leaves a live terminal; writes to one that is really gone
// fail at once.)
const int kEndingSignals[] = {
    SIGTERM,   SIGQUIT, SIGHUP,  SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
    SIGPROF,   SIGXCPU, SIGXFSZ, SIGSYS,  SIGTRAP, SIGIO,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// The dispositions found at installation, by signal number, put back by RemoveSignalHandlers.
std::array<struct sigaction, NSIG> gPrevious{};

// A hang-up ignored by whoever started the program (nohup) stays ignored; a hang-up seen on the
// terminal's reads still ends the program (EndAsBySignal).
bool KeptIgnored(int signal) {
  if (signal != SIGHUP) return false;
  struct sigaction current {};
  return sigaction(signal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
         current.sa_handler == SIG_IGN;
}

void Install(int signal, void (*handler)(int), int flags) {
  if (KeptIgnored(signal)) {
    sigaction(signal, nullptr, &gPrevious[signal]);
    return;
  }
  SetDisposition(signal, handler, flags, &gPrevious[signal]);
}

// The handlers that only give the terminal back (and take it again): without a terminal their
// signals keep the dispositions they have, which saves a system call each at the start.
bool OnlyForTheTerminal(void (*handler)(int)) {
  return handler == kOnEnd || handler == &OnStopRequest || handler == &OnContinue ||
         handler == &OnResize;
}

// Calls visit(signal, handler, flags) for every signal that the handlers take over but SIGFPE.
template <typename Visit>
void ForEachDisposition(Visit visit) {
  const bool terminal = Terminal() != nullptr;
  for (const Disposition& d : kDispositions) {
    if (terminal || !OnlyForTheTerminal(d.handler)) visit(d.signal, d.handler, d.flags);
  }
  if (!terminal) return;
  for (const int signal : kEndingSignals) visit(signal, kOnEnd, 0);
  // The real-time signals end the process by default too (those below SIGRTMIN belong to the
  // C library's threads).
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) visit(signal, kOnEnd, 0);
}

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
  ForEachDisposition(&Install);
  struct sigaction divide {};
  divide.sa_sigaction = &OnDivideError;
  sigemptyset(&divide.sa_mask);
  divide.sa_flags = SA_SIGINFO;  // tells a real fault from a signal sent by someone
  sigaction(SIGFPE, &divide, &gPrevious[SIGFPE]);
  return true;
}

void RemoveSignalHandlers() {
  if (!gInstalled.load()) return;
  ForEachDisposition(
      [](int signal, void (*)(int), int) { sigaction(signal, &gPrevious[signal], nullptr); });
  sigaction(SIGFPE, &gPrevious[SIGFPE], nullptr);
  gTargets = SignalTargets{};
  gInstalled.store(false);
}

void EndAsBySignal(int signal) noexcept {
  GiveBackTerminal();
  DieBy(signal);
}

}  // namespace renfold::host::linux_host
