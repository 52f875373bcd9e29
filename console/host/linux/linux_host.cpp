#include "console/host/linux/linux_host.h"

#include <chrono>
#include <optional>

#include "console/error_texts.h"
#include "console/host/linux/linux_dos.h"
#include "console/host/linux/signals.h"
#include "console/host/linux/terminal_keyboard.h"
#include "console/host/linux/terminal_video.h"
#include "console/host/linux/tty_session.h"

namespace renfold::host {
namespace {

constexpr std::chrono::milliseconds kCursorAnswerWait{200};

// The console that a processor fault is reported on; set once, read by the SIGFPE handler.
console::Console* faultConsole = nullptr;

void OnDivideError() {
  faultConsole->ReportFault(console::error::kDivisionByZero);
}
void OnSentDivideError() {
  faultConsole->PostFault(console::error::kDivisionByZero);
}

// Hands the break key of the host (SIGINT) to the console's keyboard watch, while it is
// installed; before the first break poll the key has no one to go to, as on the PC.
class SignalWatch final : public KeyWatch {
 public:
  explicit SignalWatch(console::Console& console) : console_(console) {}
  WatchVerdict Inspect(const KeyEvent& event) noexcept override {
    if (!console_.Frame().watchInstalled) return WatchVerdict::PassOn;
    return console_.KeyboardWatch(event);
  }

 private:
  console::Console& console_;
};

}  // namespace

int RunProgram(int argc, char** argv, console::DialogueEntry runDialogue) {
  TtySession tty;
  tty.EnterRawMode();
  TerminalKeyboard keyboard(tty.fd());
  keyboard.TypedBeforeRawMode(tty.QueuedAtRawMode());
  std::optional<CellPos> startCursor;
  TerminalVideo video(tty, [&startCursor] { return startCursor; });
  // Every end gives the terminal's mode back, also the ends that never used the screen.
  linux_host::LinuxDos dos(argc, argv, [&tty] { tty.RestoreMode(); });
  console::Console console(video, keyboard, dos);
  faultConsole = &console;
  SignalWatch watch(console);
  InstallSignalHandlers(
      {&tty, &video.RestoreBytes(), &watch, keyboard.WakeFd(), &OnDivideError, &OnSentDivideError});
  // Asked once the handlers are in place, so that every way out takes back what the answers
  // switch on.
  const TerminalKeyboard::Answers answers = keyboard.AskTerminal(kCursorAnswerWait);
  startCursor = answers.cursor;
  if (answers.keyEventReports) {
    tty.PushKeyEventReports();
    keyboard.ExpectFullKeyReports();
  }
  console.StartProgram(runDialogue);
}

}  // namespace renfold::host
