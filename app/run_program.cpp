#include "app/run_program.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <utility>

#include "console/error_texts.h"
#include "console/host/linux/console_key_source.h"
#include "console/host/linux/console_keymap.h"
#include "console/host/linux/linux_console.h"
#include "console/host/linux/linux_dos.h"
#include "console/host/linux/signals.h"
#include "console/host/linux/standard_descriptors.h"
#include "console/host/linux/terminal_keyboard.h"
#include "console/host/linux/terminal_video.h"
#include "console/host/linux/tty_session.h"

namespace renfold::app {
namespace {

using host::linux_host::ConsoleKeyboardMode;
using host::linux_host::ConsoleKeySource;
using host::linux_host::DivideErrorHandler;
using host::linux_host::EndAsBySignal;
using host::linux_host::InstallSignalHandlers;
using host::linux_host::LinuxDos;
using host::linux_host::OpenClosedStandardDescriptors;
using host::linux_host::TerminalKeyboard;
using host::linux_host::TerminalVideo;
using host::linux_host::TtySession;

constexpr std::chrono::milliseconds kCursorAnswerWait{200};

// The divide-error fault goes to the console as the error it stands for.
class DivideErrorReport final : public DivideErrorHandler {
 public:
  explicit DivideErrorReport(console::Console& console) : console_(console) {}
  void OnFault() override { console_.ReportFault(console::error::kDivisionByZero); }
  bool OnSent() noexcept override {
    console_.PostFault(console::error::kDivisionByZero);
    return true;
  }

 private:
  console::Console& console_;
};

// On the Linux console the keys come from the console's own keyboard mode, press and release. A
// console that refuses the mode, or one reached through another program (TERM names it), sends
// the bytes of its keys in its own forms.
void UseLinuxConsoleKeys(TtySession& tty, TerminalKeyboard& keyboard, ConsoleKeyboardMode& mode,
                         std::optional<ConsoleKeySource>& keys) {
  if (host::linux_host::IsLinuxConsole(tty.fd())) {
    // Read in the console's own mode, which hands out the keymap's Unicode entries.
    host::terminal::Keymap keymap = host::linux_host::ReadConsoleKeymap(tty.fd());
    keyboard.TakeInTypedBytes();
    // Given back with the terminal's mode from the moment it is taken.
    tty.SetConsoleKeyboard(&mode);
    if (mode.Take(tty.fd())) {
      keys.emplace(tty.fd(), mode, std::move(keymap));
      keyboard.UseConsoleKeys(&*keys);
      return;
    }
    tty.SetConsoleKeyboard(nullptr);
  }
  keyboard.KnowLinuxConsole();
}

}  // namespace

void RunProgram(int argc, char** argv, console::DialogueEntry runDialogue) {
  // Nowhere to report it: without /dev/null the program would read or write the wrong files.
  if (!OpenClosedStandardDescriptors()) std::_Exit(1);
  // Before the terminal session: the session gives the keyboard mode back as it closes.
  ConsoleKeyboardMode consoleKeyboard;
  std::optional<ConsoleKeySource> consoleKeys;
  TtySession tty;
  tty.EnterRawMode();
  TerminalKeyboard keyboard(tty.fd());
  keyboard.TypedBeforeRawMode(tty.QueuedAtRawMode());
  // No key can come from a terminal that is gone: the end is that of a hang-up, even when
  // SIGHUP is ignored or blocked.
  keyboard.SetHangUpAction([] { EndAsBySignal(SIGHUP); });
  std::optional<host::CellPos> startCursor;
  TerminalVideo video(tty, [&startCursor] { return startCursor; });
  // Every end gives the terminal's mode back, also the ends that never used the screen.
  LinuxDos dos(argc, argv, [&tty] { tty.RestoreMode(); });
  dos.UseTerminal(&tty);
  console::Console console(video, keyboard, dos);
  DivideErrorReport divideError(console);
  // The break key (SIGINT) goes through the keyboard to the watch the console installs there.
  InstallSignalHandlers({&tty, &video.RestoreBytes(), &keyboard, keyboard.WakeFd(), &divideError});
  // Asked once the handlers are in place, so that every way out takes back what the answers
  // switch on.
  const TerminalKeyboard::Answers answers = keyboard.AskTerminal(kCursorAnswerWait);
  startCursor = answers.cursor;
  if (answers.keyEventReports) {
    tty.PushKeyEventReports();
    keyboard.ExpectFullKeyReports();
  }
  if (host::linux_host::TerminalIsLinuxConsole(tty.fd())) {
    UseLinuxConsoleKeys(tty, keyboard, consoleKeyboard, consoleKeys);
  }
  console.StartProgram(runDialogue);
}

}  // namespace renfold::app
