#include "console/host/linux/signals.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstddef>

#include "console/host/linux/input_wait.h"
#include "console/host/linux/write_all.h"

namespace renfold::host::linux_host {
namespace {

// Set once by InstallSignalHandlers before any handler can run; only read by the handlers.
SignalTargets gTargets;
std::atomic<bool> gInstalled{false};

// The stack that the ending and crash handlers run on: a stack overflow leaves no room on the
// program's own for even the handler's frame, and the terminal would stay as the program set it.
constexpr std::size_t kHandlerStackSize = std::size_t{64} * 1024;
alignas(16) std::array<std::byte, kHandlerStackSize> gHandlerStack;
// The alternate stack found at installation, put back by RemoveSignalHandlers.
stack_t gPreviousStack{};
bool gStackInstalled = false;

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

// Before a stop: taken again when the program goes on.
void GiveBackForTheStop() noexcept {
  if (TerminalModes* modes = Terminal()) modes->Suspend();
}

// Before the end: a stop or a continue that comes meanwhile takes nothing again.
void GiveBackForGood() noexcept {
  if (TerminalModes* modes = Terminal()) modes->GiveBack();
}

void TakeTerminalAgain() noexcept {
  if (TerminalModes* modes = Terminal()) modes->Resume();
}

// The signal that a handler keeps blocked while it runs, besides its own: the stop and the
// continue handlers must never run one inside the other (a continue in the middle of a stop's
// giving back would take the terminal again and then have the rest of it given back).
int HeldOff(int signal) noexcept {
  if (signal == SIGTSTP) return SIGCONT;
  if (signal == SIGCONT) return SIGTSTP;
  return 0;
}

// previous, when given, receives the disposition that the signal had.
void SetDisposition(int signal, void (*handler)(int), int flags,
                    struct sigaction* previous = nullptr) noexcept {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  if (const int held = HeldOff(signal); held != 0 && handler != SIG_DFL && handler != SIG_IGN) {
    sigaddset(&action.sa_mask, held);
  }
  action.sa_flags = flags;
  sigaction(signal, &action, previous);
}

void BlockSignal(int signal, bool block) noexcept {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(block ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

// Delivers the signal again with its default action, at once.
void RaiseByDefault(int signal) noexcept {
  SetDisposition(signal, SIG_DFL, 0);
  BlockSignal(signal, false);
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

// Takes the terminal again when the stop handler has not (a SIGCONT without a stop): taking
// modes already taken does nothing.
void OnContinue(int /*signal*/) {
  const ErrnoKeeper keep;
  TakeTerminalAgain();
  RequestRedraw();  // the shell wrote on the terminal while the program was stopped
}

void OnStopRequest(int signal) {
  const ErrnoKeeper keep;
  GiveBackForTheStop();
  // Stops here until SIGCONT, which stays pending until this handler returns. An orphaned
  // process group is not stopped at all.
  RaiseByDefault(signal);
  BlockSignal(signal, true);  // until the handler returns, as while it began
  SetDisposition(signal, &OnStopRequest, SA_RESTART);
  TakeTerminalAgain();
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

// Ignored by whoever started the program, these stay ignored: a hang-up (nohup; a hang-up seen
// on the terminal's reads still ends the program, EndAsBySignal), and the file size limit (a
// write past it then fails, as a write to a full disk does, and the program goes on).
bool KeptIgnored(int signal) {
  if (signal != SIGHUP && signal != SIGXFSZ) return false;
  struct sigaction current {};
  return sigaction(signal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
         current.sa_handler == SIG_IGN;
}

void Install(int signal, void (*handler)(int), int flags) {
  if (KeptIgnored(signal)) {
    sigaction(signal, nullptr, &gPrevious[signal]);
    return;
  }
  // The ending handlers run on their own stack: they must work after a stack overflow.
  SetDisposition(signal, handler, handler == kOnEnd ? flags | SA_ONSTACK : flags,
                 &gPrevious[signal]);
}

// Gives the ending and crash handlers their stack, unless the system needs more for a signal
// frame than it holds.
void InstallHandlerStack() noexcept {
  const long minimum = sysconf(_SC_MINSIGSTKSZ);
  if (minimum > 0 && static_cast<std::size_t>(minimum) * 4 > gHandlerStack.size()) return;
  stack_t stack{};
  stack.ss_sp = gHandlerStack.data();
  stack.ss_size = gHandlerStack.size();
  gStackInstalled = sigaltstack(&stack, &gPreviousStack) == 0;
}

void RemoveHandlerStack() noexcept {
  if (!gStackInstalled) return;
  sigaltstack(&gPreviousStack, nullptr);
  gStackInstalled = false;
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
  if (Terminal() != nullptr) InstallHandlerStack();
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
  RemoveHandlerStack();
  gTargets = SignalTargets{};
  gInstalled.store(false);
}

void EndAsBySignal(int signal) noexcept {
  GiveBackForGood();
  DieBy(signal);
}

}  // namespace renfold::host::linux_host
