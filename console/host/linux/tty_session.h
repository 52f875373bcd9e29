#pragma once

#include <sys/types.h>
#include <termios.h>

#include <array>
#include <cstddef>
#include <optional>

#include "console/host/linux/owned_fd.h"
#include "console/host/linux/terminal_modes.h"
#include "console/host/video.h"

namespace renfold::host::linux_host {

// The controlling terminal, opened as /dev/tty: an open file description of our own, so flags
// set on it never reach the shell's descriptors. Headless (fd() is -1) when the process has no
// controlling terminal, or when it lets go of the terminal.
class TtySession {
 public:
  // Opens /dev/tty; headless when that fails.
  TtySession();
  // Takes over an open terminal descriptor (tests use a pseudo-terminal); -1 makes it headless.
  explicit TtySession(int adoptedFd);
  // Gives back every mode taken and closes the descriptor.
  ~TtySession();
  TtySession(const TtySession&) = delete;
  TtySession& operator=(const TtySession&) = delete;

  int fd() const noexcept { return fd_.Get(); }
  bool Headless() const noexcept { return !fd_.Valid(); }

  // Saves the terminal's mode and switches to raw input (no line editing, echo, signal keys,
  // flow control, CR-to-NL or extended input processing; one byte at a time), at once (TCSANOW:
  // type-ahead is kept), as the first of the modes taken. Output processing is left as it is.
  // False when headless or refused.
  bool EnterRawMode();

  // What the program has changed on this terminal, given back at every end (see TerminalModes).
  TerminalModes& Modes() noexcept { return modes_; }

  // A run whose standard input and output both go elsewhere, started outside the terminal's
  // foreground process group (a background job), leaves the terminal alone: the session lets go
  // of it and is headless from then on, so that nothing stops for SIGTTOU or SIGTTIN. Before any
  // mode is taken.
  void LetGoInBackgroundWhenRedirected();
  // Both standard input and output are other than this terminal. True when headless.
  bool StandardHandlesRedirected() const;

  // How many bytes were waiting to be read when raw mode began: typed before it, they went
  // through the terminal driver's line editing (Enter became a line feed).
  std::size_t QueuedAtRawMode() const noexcept { return queuedAtRawMode_; }

  // The terminal's size (TIOCGWINSZ); nothing when headless or unknown.
  std::optional<ScreenSize> Size() const;
  // True when fd is this terminal (a terminal device that is the same device); the device is
  // asked once, and so is each standard handle (0 to 2), which the program never replaces.
  // Always false when headless.
  bool IsThisTerminal(int fd) const;

 private:
  OwnedFd fd_;
  TerminalModes modes_;
  std::size_t queuedAtRawMode_ = 0;
  bool AskIsThisTerminal(int fd) const;

  mutable bool deviceAsked_ = false;
  mutable std::optional<dev_t> device_;
  // The answers for the standard handles, by number (nothing: not asked yet).
  mutable std::array<std::optional<bool>, 3> standardIsThis_;
};

// True when fd is a terminal device and that device is the process's controlling terminal.
bool IsControllingTerminal(int fd);

}  // namespace renfold::host::linux_host
