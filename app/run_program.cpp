#include "app/run_program.h"

#include <chrono>

#include "console/error_texts.h"
#include "console/host/linux/linux_dos.h"
#include "console/host/linux/signals.h"
#include "console/host/linux/terminal_keyboard.h"
#include "console/host/linux/terminal_video.h"
#include "console/host/linux/tty_session.h"

namespace renfold::app {
namespace {

using host::linux_host::InstallSignalHandlers;
using host::linux_host::LinuxDos;
using host::linux_host::TerminalKeyboard;
using host::linux_host::TerminalVideo;
using host::linux_host::TtySession;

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
class SignalWatch final : public host::KeyWatch {
 public:
  explicit SignalWatch(console::Console& console) : console_(console) {}
  host::WatchVerdict Inspect(const host::KeyEvent& event) noexcept override {
    if (!console_.Frame().watchInstalled) return host::WatchVerdict::PassOn;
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
  TerminalVideo video(tty, [&keyboard] { return keyboard.QueryCursorPosition(kCursorAnswerWait); });
  // Every end gives the terminal's mode back, also the ends that never used the screen.
  LinuxDos dos(argc, argv, [&tty] { tty.RestoreMode(); });
  console::Console console(video, keyboard, dos);
  faultConsole = &console;
  SignalWatch watch(console);
  InstallSignalHandlers(
      {&tty, &video.RestoreBytes(), &watch, keyboard.WakeFd(), &OnDivideError, &OnSentDivideError});
  console.StartProgram(runDialogue);
}

}  // namespace renfold::app
