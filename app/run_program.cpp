#include "app/run_program.h"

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

namespace renfold::app {
namespace {

using host::linux_host::DivideErrorHandler;
using host::linux_host::EndAsBySignal;
using host::linux_host::InstallSignalHandlers;
using host::linux_host::LinuxDos;
using host::linux_host::OpenClosedStandardDescriptors;
using host::linux_host::TerminalKeyboard;
using host::linux_host::TerminalVideo;
using host::linux_host::TtySession;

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
  tty.LetGoInBackgroundWhenRedirected();
  tty.EnterRawMode();
  TerminalKeyboard keyboard(tty.fd());
  keyboard.TypedBeforeRawMode(tty.QueuedAtRawMode());
  // No key can come from a terminal that is gone: the end is that of a hang-up, even when
  // SIGHUP is ignored or blocked.
  keyboard.SetHangUpAction([] { EndAsBySignal(SIGHUP); });
  // A run whose standard input and output both go elsewhere draws nothing on the terminal and
  // waits for no answer: it asks only what the keyboard watch needs.
  const bool redirected = tty.StandardHandlesRedirected();
  std::optional<host::CellPos> startCursor;
  TerminalVideo video(
      tty, [&startCursor] { return startCursor; },
      redirected ? TerminalVideo::Drawing::Nowhere : TerminalVideo::Drawing::OnTerminal);
  // Every end gives the terminal's modes back, also the ends that never used the screen.
  LinuxDos dos(argc, argv, [&tty] { tty.Modes().End(); });
  dos.UseTerminal(&tty);
  console::Console console(video, keyboard, dos);
  DivideErrorReport divideError(console);
  // The break key (SIGINT) goes through the keyboard to the watch the console installs there.
  InstallSignalHandlers({&tty.Modes(), &keyboard, keyboard.WakeFd(), &divideError});
  // Asked once the handlers are in place, so that every way out takes back what the answers
  // switch on (the keyboard takes the full key reports among the terminal's modes).
  keyboard.TakeFullKeyReportsIn(&tty.Modes());
  if (redirected) {
    keyboard.AskKeyboardFlags();
  } else {
    startCursor = keyboard.AskTerminal().cursor;
  }
  console.StartProgram(runDialogue);
}

}  // namespace renfold::app
