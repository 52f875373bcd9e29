#pragma once

#include "console/host/linux/terminal_modes.h"
#include "console/host/pc_key.h"
#include "console/host/terminal/redraw_request.h"

namespace renfold::host::linux_host {

// Where the divide-error fault (SIGFPE) goes.
class DivideErrorHandler {
 public:
  virtual ~DivideErrorHandler() = default;
  // A real fault of the program's own code; does not return.
  virtual void OnFault() = 0;
  // A SIGFPE sent by another process: posts the error for the program to raise at its next
  // step and returns true (async-signal-safe). False: handled like the fault itself.
  virtual bool OnSent() noexcept { return false; }
};

// What the signal handlers act on. Every object must outlive the handlers (until
// RemoveSignalHandlers).
struct SignalTargets {
  // The modes taken on the terminal: given back before a stop or an end, taken again after a
  // stop. nullptr or without a terminal: none.
  TerminalModes* modes = nullptr;
  // Sees the break key: the terminal keyboard, which hands it to the watch installed there.
  KeyWatch* watch = nullptr;
  // After the break key, one byte is written here to wake a blocked wait (-1: none).
  int wakeFd = -1;
  // The divide-error fault; wakeFd is written after a posted one. nullptr: SIGFPE ends the
  // program like a crash.
  DivideErrorHandler* divideError = nullptr;
  // Set on SIGWINCH and SIGCONT, then one byte to wakeFd: the screen is drawn again. nullptr:
  // no redraw.
  terminal::RedrawRequest* redraw = nullptr;
};

// Installs the handlers, once (a second call before RemoveSignalHandlers is refused: false):
// - SIGINT, the host's break key: a Ctrl+Break press (scan 46h behind E0, Ctrl down) goes to
//   the watch, then one byte to wakeFd. Interrupts blocking calls (no SA_RESTART).
// - SIGTERM, SIGQUIT, SIGHUP and every other signal whose default action ends the process
//   (SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGSYS, SIGTRAP, SIGIO,
//   SIGSTKFLT, SIGPWR, the real-time signals): the terminal given back (every mode taken), then
//   the signal's default action. A SIGHUP (nohup) or SIGXFSZ ignored at installation stays
//   ignored.
// - SIGSEGV, SIGBUS, SIGILL, SIGABRT: the terminal given back, then the signal again, by
//   default.
//   These and the ending signals are handled on a stack of their own (sigaltstack), so that a
//   stack overflow still gives the terminal back.
// - SIGTSTP: the terminal given back, then the process stops, and every mode is taken again when
//   it goes on (at once where the system does not stop it); SIGCONT: every mode taken again
//   (nothing to do when they are), and a redraw requested. Neither handler runs inside the
//   other.
// - SIGWINCH: a redraw requested (the terminal's size changed).
// - SIGFPE: the divide-error handler's OnFault for a real fault; its OnSent, then one byte to
//   wakeFd, when another process sent it.
// - SIGPIPE: ignored (a broken pipe shows as a write error).
// Without a terminal (no modes, or modes without a terminal) only SIGINT, SIGFPE and SIGPIPE are
// taken over: the other handlers would only give the terminal back. Everything the handlers do is
// async-signal-safe.
bool InstallSignalHandlers(const SignalTargets& targets);

// Puts back the dispositions that InstallSignalHandlers found.
void RemoveSignalHandlers();

// Ends the process as the handler of an ending signal does (the terminal given back, then the
// signal's default action), also while the signal is ignored or blocked: a hang-up found on the
// terminal itself ends the program as SIGHUP would. Async-signal-safe.
[[noreturn]] void EndAsBySignal(int signal) noexcept;

// The event that SIGINT hands to the watch.
KeyEvent BreakKeyEvent() noexcept;

}  // namespace renfold::host::linux_host
