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
// Whether the terminal shows and types as the Linux console: it is one (its keyboard can be
// taken), or TERM names one (reached through another program, which passes the key bytes on).
enum class LinuxConsoleKind : std::uint8_t { None, Own, Named };
// Asks the terminal once (and TERM when it is no console).
LinuxConsoleKind LinuxConsoleKindOf(int fd);

// The console's keyboard taken for the run, among the terminal's modes: the medium-raw keyboard
// mode (every press and release as a keycode) and the lights, which then show the lock state the
// program keeps. The modes give them back on every end and around a stop: the keyboard mode and
// the lock flags as they were, the lights following the flags again (or as they were set, when
// they showed something else), and the keycodes not read by then dropped (by the console itself,
// which drops its unread input whenever its keyboard mode is set).
class ConsoleKeyboardMode {
 public:
  // Saves the keyboard mode, the lock flags and the lights of the modes' terminal, changing
  // nothing. False when it is not a console, or when its keyboard is in a mode that no one types
  // in (raw, medium-raw, off): another program holds it, and what the console had before that
  // program is known to it alone.
  bool Prepare(TerminalModes& modes);
  // Puts the console in its Unicode mode, the one in which it hands out the keymap's Unicode
  // entries (in its 8-bit mode it hands them out as holes), as a mode taken. False, with nothing
  // taken, when the console refuses (it is not the process's own console). Setting a mode drops
  // the console's unread input: after the bytes typed so far have been taken in.
  bool ReadInUnicode();
  // Switches to the medium-raw mode and takes the lights; after ReadInUnicode. False when
  // refused.
  bool Take();
  // The lock flags the console had when the mode was taken.
  terminal::LockState StartLocks() const { return terminal::LocksOfBits(savedFlags_ & 7); }
  // Shows the lock state on the keyboard's lights (the bits of terminal::LightBits).
  void ShowLights(std::uint8_t bits) noexcept;

 private:
  TerminalModes* modes_ = nullptr;
  std::optional<TerminalModes::ModeId> mode_;
  std::optional<TerminalModes::ModeId> lights_;
  int savedMode_ = 0;
  std::uint8_t savedLights_ = 0;
  int lightsUndo_ = 0;
  std::uint8_t savedFlags_ = 0;
};

// Shows another console as the keymap asks (VT_ACTIVATE), if there is one to show; true when the
// console was switched. The program's console goes on receiving its keys when it is shown again.
bool ShowConsole(int fd, const terminal::ConsoleSwitch& request);

}  // namespace renfold::host::linux_host
