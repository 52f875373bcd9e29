// A small tool for the emulated PC's agent: reads and sets what the Linux console keeps for
// one of its terminals (keyboard mode, lights, keymap entries, the active console), dumps the
// screen memory, and starts a program as the only job of a new session on a console.
//
//   console_probe mode TTY                 keyboard mode (KDGKBMODE) as a number
//   console_probe setmode TTY MODE         sets the keyboard mode (KDSKBMODE)
//   console_probe leds TTY                 "LIGHTS FLAGS": KDGETLED and KDGKBLED
//   console_probe setkey TTY TABLE KEYCODE VALUE    one keymap entry (KDSKBENT)
//   console_probe getkey TTY TABLE KEYCODE          one keymap entry (KDGKBENT)
//   console_probe active TTY               the number of the console on the screen
//   console_probe screen VCSA MS [COND...]  waits up to MS ms until every condition holds,
//                                          then prints "ok" or "timeout" and the screen in hex
//   console_probe record TTY READYFILE MS  what the console's own translation gives for the keys
//                                          typed up to Enter, in hex (READYFILE once it reads)
//   console_probe queued TTY               bytes waiting unread (FIONREAD)
//   console_probe shiftstate TTY           the console's shift state (TIOCL_GETSHIFTSTATE)
//   console_probe activate TTY N           shows console N (VT_ACTIVATE) and waits for it
//   console_probe setflags TTY FLAGS       the lock flags (KDSKBLED)
//   console_probe run TTY DIR PIDFILE STATEFILE allow|refuse PROGRAM HEXARGS...
//                                          the program in a new session on TTY, in DIR;
//                                          "refuse" makes its keyboard mode requests fail
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "probe_commands.h"

namespace {

int Usage() {
  std::fputs(
      "usage: console_probe mode|setmode|leds|getkey|setkey|active|screen|record|queued|"
      "shiftstate|activate|setflags|run ...\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage();
  const std::string_view command = args.front();
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == "mode") return renfold::probe::PrintKeyboardMode(rest);
  if (command == "setmode") return renfold::probe::SetKeyboardMode(rest);
  if (command == "leds") return renfold::probe::PrintLights(rest);
  if (command == "getkey") return renfold::probe::PrintKeymapEntry(rest);
  if (command == "setkey") return renfold::probe::SetKeymapEntry(rest);
  if (command == "active") return renfold::probe::PrintActiveConsole(rest);
  if (command == "screen") return renfold::probe::PrintScreenWhen(rest);
  if (command == "run") return renfold::probe::RunInNewSession(rest);
  if (command == "record") return renfold::probe::RecordTyping(rest);
  if (command == "queued") return renfold::probe::PrintQueued(rest);
  if (command == "shiftstate") return renfold::probe::PrintShiftState(rest);
  if (command == "activate") return renfold::probe::ActivateConsole(rest);
  if (command == "setflags") return renfold::probe::SetLockFlags(rest);
  return Usage();
}
