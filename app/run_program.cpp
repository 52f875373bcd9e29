#include "app/run_program.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "console/error_sites.h"
#include "console/error_texts.h"
#include "console/host/linux/console_keyboard.h"
#include "console/host/linux/linux_console.h"
#include "console/host/linux/linux_dos.h"
#include "console/host/linux/signals.h"
#include "console/host/linux/standard_descriptors.h"
#include "console/host/linux/terminal_keyboard.h"
#include "console/host/linux/terminal_video.h"
#include "console/host/linux/tty_session.h"
#include "console/host/terminal/terminal_screen.h"
#include "console/host/video.h"

namespace renfold::app {
namespace {

using host::linux_host::ConsoleKeyboard;
using host::linux_host::DivideErrorHandler;
using host::linux_host::Drawing;
using host::linux_host::EndAsBySignal;
using host::linux_host::InputWait;
using host::linux_host::InstallSignalHandlers;
using host::linux_host::LinuxConsoleKind;
using host::linux_host::LinuxDos;
using host::linux_host::OpenClosedStandardDescriptors;
using host::linux_host::TerminalKeyboard;
using host::linux_host::TerminalLinkOf;
using host::linux_host::TerminalSizeAtStart;
using host::linux_host::TerminalTraitsFromEnvironment;
using host::linux_host::TtySession;
using host::terminal::TerminalScreen;

// The divide-error fault goes to the console as the error it stands for.
class DivideErrorReport final : public DivideErrorHandler {
 public:
  explicit DivideErrorReport(console::Console& console) : console_(console) {}
  void OnFault() override {
    console_.ReportFault(console::error::kDivisionByZero, console::site::kDivideFault);
  }
  bool OnSent() noexcept override {
    console_.PostFault(console::error::kDivisionByZero);
    return true;
  }

 private:
  console::Console& console_;
};

// A run whose standard input and output both go elsewhere draws nothing on the terminal.
Drawing DrawingFor(const TtySession& tty) {
  return tty.StandardHandlesRedirected() ? Drawing::Nowhere : Drawing::OnTerminal;
}

// A screen with no terminal to draw on, or one that draws nowhere, needs to know nothing of
// the terminal's colours.
Drawing DrawnOn(const TtySession& tty) {
  return tty.Headless() ? Drawing::Nowhere : DrawingFor(tty);
}

// The Linux console, known by its ioctls (or named by TERM when reached through another program),
// gets its own cursor shapes and colours; any other terminal is told apart by its environment.
std::optional<host::terminal::TerminalKind> KindOf(LinuxConsoleKind linuxConsole) {
  if (linuxConsole != LinuxConsoleKind::None) return host::terminal::TerminalKind::LinuxConsole;
  return std::nullopt;
}

// The host services on the terminal and the console on them: everything that can fail at the
// start is made here, before the terminal is changed.
struct Services {
  Services(int argc, char** argv, TtySession& tty)
      : linuxConsole(host::linux_host::LinuxConsoleKindOf(tty.fd())),
        keyboard(tty.fd(), wait),
        // The first drawing asks where the terminal's cursor stood (the answer to the start's
        // query, waited for then, briefly, if it has not come yet).
        video(TerminalSizeAtStart(tty),
              TerminalTraitsFromEnvironment(KindOf(linuxConsole), DrawnOn(tty)),
              TerminalLinkOf(
                  tty, [this] { return keyboard.StartPosition(); }, DrawingFor(tty))),
        // Every end gives the terminal's modes back, also the ends that never used the screen.
        dos(argc, argv, [&tty] { tty.Modes().End(); }),
        console(video, keyboard, dos),
        divideError(console) {}

  // The one wait of every blocking read, with the wake pipe of the signal handlers.
  InputWait wait;
  // Whether the terminal is the Linux console (asked once: its keyboard type and state, else the
  // environment).
  LinuxConsoleKind linuxConsole;
  // The Linux console's keyboard, when the program reads its keycodes (before the keyboard that
  // reads through it).
  ConsoleKeyboard consoleKeyboard;
  TerminalKeyboard keyboard;
  TerminalScreen video;
  LinuxDos dos;
  console::Console console;
  DivideErrorReport divideError;
};

// Takes the terminal: the handlers first, so that every way out gives back what is taken after
// them; then raw input and the start's questions. A run that draws nothing on the terminal asks
// only what the keyboard watch needs, and does not wait for the answer.
void TakeTerminal(TtySession& tty, Services& services) {
  TerminalKeyboard& keyboard = services.keyboard;
  // No key can come from a terminal that is gone: the end is that of a hang-up, even when
  // SIGHUP is ignored or blocked.
  keyboard.SetHangUpAction([] { EndAsBySignal(SIGHUP); });
  services.dos.UseTerminal(&tty);
  services.dos.WaitIn(&services.wait);
  services.dos.WatchKeysWhilePrinting(tty.fd(), [&keyboard] {
    keyboard.TakeInTypedBytes();
    return !keyboard.InputEnded();
  });
  // The break key (SIGINT) goes through the keyboard to the watch the console installs there.
  InstallSignalHandlers({&tty.Modes(), &keyboard, services.wait.WakeFd(), &services.divideError,
                         &services.video.RedrawRequested()});
  tty.EnterRawMode();
  keyboard.TypedBeforeRawMode(tty.QueuedAtRawMode());
  // The keyboard takes the full key reports among the terminal's modes when they are offered.
  keyboard.TakeFullKeyReportsIn(&tty.Modes());
  if (DrawingFor(tty) == Drawing::Nowhere) {
    keyboard.AskKeyboardFlags();
  } else {
    keyboard.TakeNormalCursorKeys(tty.Modes());
    // Asked, not waited for: every answer is taken whenever it comes. The cursor colour the
    // terminal answers is the one it had before the program's first (terminals answer in
    // order), given back at the end.
    keyboard.OnCursorColour(
        [&video = services.video](std::string colour) { video.SetCursorColourAtStart(colour); });
    keyboard.AskTerminal(services.video.TakesCursorColour());
  }
  // On the Linux console the keys come from the console's own keyboard mode, press and release.
  services.consoleKeyboard.Take(services.linuxConsole, tty.Modes(), keyboard);
}

// A start that failed before the dialogue began: the reason on standard error, status 1.
[[noreturn]] void EndOnStartFailure(const char* program, const char* reason) {
  const std::string text = std::string(program) + ": " + reason + "\n";
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
  std::_Exit(1);
}

// A start failure: the terminal's modes given back, the reason reported.
[[noreturn]] void EndOnStartFailure(int argc, char** argv, TtySession& tty,
                                    const std::exception& failure) {
  tty.Modes().GiveBack();
  EndOnStartFailure(argc > 0 ? argv[0] : "renfold", failure.what());
}

// The services made in place in the caller's object (an empty std::optional of them would be
// zero-filled whole first, some 13 KB).
Services MakeServices(int argc, char** argv, TtySession& tty) {
  try {
    return Services(argc, argv, tty);
  } catch (const std::exception& failure) {
    EndOnStartFailure(argc, argv, tty, failure);
  }
}

}  // namespace

void RunProgram(int argc, char** argv, console::DialogueEntry runDialogue) {
  // Nowhere to report it: without /dev/null the program would read or write the wrong files.
  if (!OpenClosedStandardDescriptors()) std::_Exit(1);
  TtySession tty;
  tty.LetGoInBackgroundWhenRedirected();
  Services services = MakeServices(argc, argv, tty);
  try {
    TakeTerminal(tty, services);
  } catch (const std::exception& failure) {
    EndOnStartFailure(argc, argv, tty, failure);
  }
  services.console.StartProgram(runDialogue);
}

}  // namespace renfold::app
