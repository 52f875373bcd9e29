#pragma once

#include <cstdint>
#include <optional>

#include "console/host/linux/terminal_modes.h"
#include "console/host/terminal/console_key_translator.h"
#include "console/host/terminal/console_switch.h"

namespace renfold::host::linux_host {

// True when fd is a Linux virtual console: it answers the console's keyboard-type and state
// requests (KDGKBTYPE, VT_GETSTATE), whatever TERM says.
bool IsLinuxConsole(int fd);
// True for the terminal names of the Linux console's terminal description ("linux" and its
// variants "linux-..."): a program in between (ssh from a console) passes its key bytes on.
bool NamesLinuxConsole(const char* term);
// The terminal shows and types as the Linux console: it is one, or TERM names one.
bool TerminalIsLinuxConsole(int fd);

// The console's keyboard taken for the run, among the terminal's modes: the medium-raw keyboard
// mode (every press and release as a keycode) and the lights, which then show the lock state the
// program keeps. The modes give them back on every end and around a stop: the keyboard mode and
// the lock flags as they were, the lights following the flags again (or as they were set, when
// they showed something else), and the keycodes not read by then dropped.
class ConsoleKeyboardMode {
 public:
  // Saves the keyboard mode, the lock flags and the lights of the modes' terminal and switches to
  // the medium-raw mode. False, with nothing taken, when the console refuses (it is not the
  // process's own console, or not a console at all).
  bool Take(TerminalModes& modes);
  // The lock flags the console had when the mode was taken.
  terminal::LockState StartLocks() const { return terminal::LocksOfBits(savedFlags_ & 7); }
  // Shows the lock state on the keyboard's lights (the bits of terminal::LightBits).
  void ShowLights(std::uint8_t bits) noexcept;

 private:
  TerminalModes* modes_ = nullptr;
  std::optional<TerminalModes::ModeId> lights_;
  int lightsUndo_ = 0;
  std::uint8_t savedFlags_ = 0;
};

// Shows another console as the keymap asks (VT_ACTIVATE), if there is one to show; true when the
// console was switched. The program's console goes on receiving its keys when it is shown again.
bool ShowConsole(int fd, const terminal::ConsoleSwitch& request);

}  // namespace renfold::host::linux_host
