#pragma once

#include <memory>

#include "console/host/linux/console_key_source.h"
#include "console/host/linux/linux_console.h"
#include "console/host/linux/terminal_keyboard.h"
#include "console/host/linux/terminal_modes.h"

namespace renfold::host::linux_host {

// The Linux console's keyboard for the run, taken for the terminal's keyboard in its order: the
// bytes typed until then (and the console's answers) taken in as bytes, before any switch of
// mode drops them; the console's keymap read, in its Unicode mode (the one mode that hands out
// the keymap's Unicode entries); the medium-raw mode taken; and where any of that cannot be done
// (a console reached through another program, one whose keyboard another program holds, one that
// refuses the mode), the console's own key bytes read in its forms.
class ConsoleKeyboard {
 public:
  ConsoleKeyboard() = default;
  ConsoleKeyboard(const ConsoleKeyboard&) = delete;
  ConsoleKeyboard& operator=(const ConsoleKeyboard&) = delete;

  // kind: what the terminal of `modes` is (LinuxConsoleKindOf); `keyboard` reads it.
  void Take(LinuxConsoleKind kind, TerminalModes& modes, TerminalKeyboard& keyboard);

 private:
  ConsoleKeyboardMode mode_;
  // Made only when the mode is taken: with its keymap some 7 KB, which held in place would
  // spread the start's services over more pages of the stack in every run.
  std::unique_ptr<ConsoleKeySource> keys_;
};

}  // namespace renfold::host::linux_host
