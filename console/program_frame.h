#pragma once

#include <atomic>
#include <functional>
#include <string_view>

#include "console/console_output.h"
#include "console/error_location.h"
#include "console/error_sites.h"
#include "console/error_trap.h"
#include "console/fatal_end.h"
#include "console/host/dos.h"
#include "console/host/keyboard.h"
#include "console/host/pc_key.h"
#include "console/host/video.h"
#include "console/printer_wait.h"

namespace renfold::console {

// Why the program ends.
enum class EndReason { Plain, Break, FatalError, StartupFailure };

// The frame around the dialogue. The request flags are set by the keyboard watch, which may run
// inside a signal handler, and taken by the break poll.
struct ConsoleFrame {
  bool stdinRedirected = false;
  bool networkPresent = false;
  bool watchInstalled = false;
  std::atomic<bool> eventPending{false};
  std::atomic<bool> echoRequest{false};
  std::atomic<bool> pauseRequest{false};
  std::atomic<bool> breakRequest{false};
  std::atomic<bool> paused{false};
  bool breakPending = false;
};

// The frame around the dialogue: the start, the break poll with the pause and the printer
// switch, the keyboard watch, and the one way the program ends. Owns ConsoleFrame. Stands on the
// output and the trap; the trap's fatal report ends the program here (FatalEnd).
class ProgramFrame final : private host::KeyWatch, private FatalEnd, private PrinterWait {
 public:
  ProgramFrame(host::Video& video, host::Keyboard& keyboard, host::Dos& dos, ConsoleOutput& output,
               ErrorTrap& trap);
  ~ProgramFrame();
  ProgramFrame(const ProgramFrame&) = delete;
  ProgramFrame& operator=(const ProgramFrame&) = delete;

  // The start-up checks, then the dialogue; the program ends in the end step.
  [[noreturn]] void StartProgram(const std::function<void()>& runDialogue);
  // Installs the watch at the first call; holds the program while it is paused and ends it
  // after a break. A posted fault is reported at site: the prompt that polls while it waits, or
  // the break poll between the dialogue's steps.
  void PollKeyboard(ErrorLocation site = site::kBreakPoll);
  [[noreturn]] void OnBreak();
  [[noreturn]] void EndProgram(EndReason reason);
  // A fault posted from a signal handler (async-signal-safe); the next break poll reports it.
  void PostFault(int number) noexcept;

  // The keyboard watch: decides for every key event before the type-ahead sees it.
  host::WatchVerdict KeyboardWatch(const host::KeyEvent& event) noexcept;

  const ConsoleFrame& Frame() const { return frame_; }

 private:
  host::WatchVerdict Inspect(const host::KeyEvent& event) noexcept override {
    return KeyboardWatch(event);
  }
  [[noreturn]] void EndWithFatalReport(std::string_view report) override;
  // The break poll while a printer write waits; a posted fault is the printer copy's failure.
  void WhilePrinterWaits() override;

  void WaitWhilePaused();
  void HoldForKey();
  [[noreturn]] void StartupFailure(std::string_view message);

  host::Video& video_;
  host::Keyboard& keyboard_;
  host::Dos& dos_;
  ConsoleOutput& output_;
  ErrorTrap& trap_;
  ConsoleFrame frame_;
  std::atomic<int> pendingFault_{0};  // a posted fault's error number, 0 when none
};

}  // namespace renfold::console
