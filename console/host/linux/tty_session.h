#pragma once

#include <sys/types.h>
#include <termios.h>

#include <atomic>
#include <cstddef>
#include <optional>
#include <string_view>

#include "console/host/library_api.h"
#include "console/host/linux/linux_console.h"
#include "console/host/linux/owned_fd.h"
#include "console/host/linux/write_all.h"
#include "console/host/video.h"

namespace renfold::host::linux_host {

// The controlling terminal, opened as /dev/tty: an open file description of our own, so flags
// set on it never reach the shell's descriptors. Headless (fd() is -1) when the process has no
// controlling terminal. The mode calls marked async-signal-safe may be made from a signal handler.
class TtySession {
 public:
  // Opens /dev/tty; headless when that fails.
  RENFOLD_CONSOLE_API TtySession();
  // Takes over an open terminal descriptor (tests use a pseudo-terminal); -1 makes it headless.
  explicit TtySession(int adoptedFd);
  // Gives back the saved mode and closes the descriptor.
  RENFOLD_CONSOLE_API ~TtySession();
  TtySession(const TtySession&) = delete;
  TtySession& operator=(const TtySession&) = delete;

  int fd() const noexcept { return fd_.Get(); }
  bool Headless() const noexcept { return !fd_.Valid(); }

  // Saves the terminal's mode and switches to raw input (no line editing, echo, signal keys,
  // flow control, CR-to-NL or extended input processing; one byte at a time), at once (TCSANOW:
  // type-ahead is kept). Output processing is left as it is. False when headless or refused.
  RENFOLD_CONSOLE_API bool EnterRawMode();
  // Puts the saved mode back for good: a later ReenterRawMode does nothing. Async-signal-safe.
  RENFOLD_CONSOLE_API void RestoreMode() noexcept;
  // Puts the saved mode back until ReenterRawMode (a stop). Async-signal-safe.
  void SuspendRawMode() noexcept;
  // Raw mode again after a stop, if raw mode is still wanted; true when it is. Async-signal-safe.
  bool ReenterRawMode() noexcept;

  // Asks a terminal that reports key events in full (the kitty keyboard protocol) to do so: it
  // pushes flags 1|2|8|16 (escape codes for every key, with event types and the associated
  // text). The saved mode takes the push back with it: RestoreMode and SuspendRawMode pop the
  // flags, ReenterRawMode pushes them again. Not from a signal handler. RestoreMode also drops
  // the key reports that the terminal sent before it took the pop (waiting for the answer to a
  // device-attributes query, at most as long as the start waits for its answers).
  RENFOLD_CONSOLE_API void PushKeyEventReports() noexcept;

  // The Linux console's keyboard mode and lights, given back and taken again with the terminal's
  // mode from now on (nullptr: none). Not owned; it must outlive this session or be detached.
  void SetConsoleKeyboard(ConsoleKeyboardMode* mode) noexcept { consoleKeyboard_.store(mode); }

  // How many bytes were waiting to be read when raw mode began: typed before it, they went
  // through the terminal driver's line editing (Enter became a line feed).
  std::size_t QueuedAtRawMode() const noexcept { return queuedAtRawMode_; }

  // The terminal's size (TIOCGWINSZ); nothing when headless or unknown.
  std::optional<ScreenSize> Size() const;
  // True when fd is this terminal (a terminal device that is the same device); the device is
  // asked once. Always false when headless.
  bool IsThisTerminal(int fd) const;

 private:
  void ApplyMode(const termios& mode) const noexcept;
  void PopKeyEventReports() const noexcept;

  OwnedFd fd_;
  termios saved_{};
  termios raw_{};
  std::atomic<bool> rawWanted_{false};
  std::atomic<bool> keyEventReports_{false};
  std::atomic<ConsoleKeyboardMode*> consoleKeyboard_{nullptr};
  std::size_t queuedAtRawMode_ = 0;
  mutable bool deviceAsked_ = false;
  mutable std::optional<dev_t> device_;
};

// True when fd is a terminal device and that device is the process's controlling terminal.
bool IsControllingTerminal(int fd);

}  // namespace renfold::host::linux_host
