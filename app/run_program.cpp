#include "app/run_program.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>

#include "console/error_texts.h"
#include "console/host/linux/linux_dos.h"
#include "console/host/linux/signals.h"
#include "console/host/linux/standard_descriptors.h"
#include "console/host/linux/terminal_keyboard.h"
#include "console/host/linux/terminal_video.h"
#include "console/host/linux/tty_session.h"
#include "console/host/terminal/terminal_restore_bytes.h"
#include "console/host/terminal/terminal_screen.h"

namespace renfold::app {
namespace {

using host::linux_host::DivideErrorHandler;
using host::linux_host::EndAsBySignal;
using host::linux_host::InstallSignalHandlers;
using host::linux_host::LinuxDos;
using host::linux_host::OpenClosedStandardDescriptors;
using host::linux_host::TerminalKeyboard;
using host::linux_host::TerminalLinkOf;
using host::linux_host::TerminalSizeAtStart;
using host::linux_host::TerminalTraitsFromEnvironment;
using host::linux_host::TtySession;
using host::terminal::TerminalRestoreBytes;
using host::terminal::TerminalScreen;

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

}  // namespace

void RunProgram(int argc, char** argv, console::DialogueEntry runDialogue) {
  // Nowhere to report it: without /dev/null the program would read or write the wrong files.
  if (!OpenClosedStandardDescriptors()) std::_Exit(1);
  TtySession tty;
  tty.EnterRawMode();
  TerminalKeyboard keyboard(tty.fd());
  keyboard.TypedBeforeRawMode(tty.QueuedAtRawMode());
  // No key can come from a terminal that is gone: the end is that of a hang-up, even when
  // SIGHUP is ignored or blocked.
  keyboard.SetHangUpAction([] { EndAsBySignal(SIGHUP); });
  std::optional<host::CellPos> startCursor;
  TerminalRestoreBytes signalBytes;
  TerminalScreen video(TerminalSizeAtStart(tty), TerminalTraitsFromEnvironment(),
                       TerminalLinkOf(tty, signalBytes, [&startCursor] { return startCursor; }));
  // Every end gives the terminal's mode back, also the ends that never used the screen.
  LinuxDos dos(argc, argv, [&tty] { tty.RestoreMode(); });
  dos.UseTerminal(&tty);
  console::Console console(video, keyboard, dos);
  DivideErrorReport divideError(console);
  // The break key (SIGINT) goes through the keyboard to the watch the console installs there.
  InstallSignalHandlers(
      {&tty, &signalBytes, &keyboard, keyboard.WakeFd(), &divideError, &video.RedrawRequested()});
  // Asked once the handlers are in place, so that every way out takes back what the answers
  // switch on.
  const TerminalKeyboard::Answers answers =
      keyboard.AskTerminal(kCursorAnswerWait, video.TakesCursorColour());
  startCursor = answers.cursor;
  video.SetCursorColourAtStart(answers.cursorColour);
  if (answers.keyEventReports) {
    tty.PushKeyEventReports();
    keyboard.ExpectFullKeyReports();
  }
  console.StartProgram(runDialogue);
}

}  // namespace renfold::app
