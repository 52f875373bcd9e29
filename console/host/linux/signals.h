#pragma once

#include "console/host/linux/terminal_restore_bytes.h"
#include "console/host/linux/tty_session.h"
#include "console/host/pc_key.h"

namespace renfold::host {

// What the signal handlers act on. Every object must outlive the handlers (until
// RemoveSignalHandlers).
struct SignalTargets {
  // The terminal whose mode is given back and re-entered; nullptr or headless: none.
  TtySession* tty = nullptr;
  // The bytes written to the terminal before a stop or an end, and after a stop.
  const TerminalRestoreBytes* restore = nullptr;
  // Sees the break key. It should hand the event to whatever watch the keyboard has at that
  // moment, so that the break reaches the console exactly while its watch is installed.
  KeyWatch* watch = nullptr;
  // After the break key, one byte is written here to wake a blocked wait (-1: none).
  int wakeFd = -1;
  // The divide-error fault; does not return. nullptr: SIGFPE ends the program like a crash.
  void (*onDivideError)() = nullptr;
  // A SIGFPE sent by another process: posts the error for the program to raise at its next
  // step, and returns (async-signal-safe); wakeFd is written afterwards. nullptr: handled like
  // the fault itself.
  void (*onSentDivideError)() = nullptr;
};

// Installs the handlers, once (a second call before RemoveSignalHandlers is refused: false):
// - SIGINT, the host's break key: a Ctrl+Break press (scan 46h behind E0, Ctrl down) goes to
//   the watch, then one byte to wakeFd. Interrupts blocking calls (no SA_RESTART).
// - SIGTERM, SIGQUIT, SIGHUP and every other signal whose default action ends the process
//   (SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGSYS, SIGTRAP, SIGIO,
//   SIGSTKFLT, SIGPWR, the real-time signals): the terminal given back (restore bytes, saved
//   mode), then the signal's default action.
// - SIGSEGV, SIGBUS, SIGILL, SIGABRT: the terminal given back, then the signal again, by
//   default.
// - SIGTSTP: the terminal given back, then the process stops; SIGCONT: raw mode again and the
//   program's terminal state back (resume bytes).
// - SIGFPE: onDivideError for a real fault; onSentDivideError, then one byte to wakeFd, when
//   another process sent it.
// - SIGPIPE: ignored (a broken pipe shows as a write error).
// Everything the handlers do is async-signal-safe.
bool InstallSignalHandlers(const SignalTargets& targets);

// Puts back the dispositions that InstallSignalHandlers found.
void RemoveSignalHandlers();

// Ends the process as the handler of an ending signal does (the terminal given back, then the
// signal's default action), also while the signal is ignored or blocked: a hang-up found on the
// terminal itself ends the program as SIGHUP would. Async-signal-safe.
[[noreturn]] void EndAsBySignal(int signal) noexcept;

// The event that SIGINT hands to the watch.
KeyEvent BreakKeyEvent() noexcept;

}  // namespace renfold::host
