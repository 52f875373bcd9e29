#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console_records.h"
#include "console/host/dos.h"
#include "console/host/keyboard.h"
#include "console/host/library_api.h"
#include "console/host/pc_key.h"
#include "console/host/video.h"
#include "console/prompt_console.h"

namespace renfold::console {

class Console;
using DialogueEntry = void (*)(Console& console);

// The console layer: colour text output, the prompted read, the numbered errors with the error
// trap and the fatal report, the break key, the start and the end of the program. One instance
// lives for the whole run; it stands on the host services given to it.
class Console final : public PromptConsole, private host::KeyWatch {
 public:
  RENFOLD_CONSOLE_API Console(host::Video& video, host::Keyboard& keyboard, host::Dos& dos);
  RENFOLD_CONSOLE_API ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Start, break key and exit.
  [[noreturn]] RENFOLD_CONSOLE_API void StartProgram(DialogueEntry runDialogue);
  RENFOLD_CONSOLE_API void PollKeyboard() override;
  // Writes what is gathered for standard output, then the screen's buffered bytes: before the
  // program waits for a key.
  void FlushOutput() override;
  [[noreturn]] void OnBreak() override;
  [[noreturn]] RENFOLD_CONSOLE_API void EndProgram(EndReason reason);

  // Colour text output.
  void InitConsole();
  RENFOLD_CONSOLE_API void SetColour(int foreground, int background);
  void PutChar(std::uint8_t byte);
  void PutText(std::string_view text) override;
  void NewLine() override;
  RENFOLD_CONSOLE_API void PrintText(std::string_view text);
  RENFOLD_CONSOLE_API void PrintLine(std::string_view text);
  void MoveTo(int row, int column) override;

  // Prompted line input: shows the prompt and "? ", reads one reply. A failed read (the end of
  // a redirected input) is raised at callSite, the prompt's place in the program; by default
  // at the caller of PromptLine.
  RENFOLD_CONSOLE_API std::string PromptLine(std::string_view prompt,
                                             const void* callSite = nullptr);

  // Errors. RaiseError does not return: it throws TrappedFailure when the trap takes the failure,
  // else it reports it and ends the program.
  RENFOLD_CONSOLE_API void SetErrorTrap(TrapHandler handler);
  [[noreturn]] RENFOLD_CONSOLE_API void RaiseError(int number) override;
  // The same with the failing operation's location given: a code address in the program.
  [[noreturn]] void RaiseErrorAt(int number, const void* location);
  // A failure that no trap may take: a processor fault (the divide error, which arrives in a
  // signal handler that no exception may leave) or storage exhausted outside the prompted read.
  // Recorded like a raised error and reported at once.
  [[noreturn]] RENFOLD_CONSOLE_API void ReportFault(int number);
  // The same fault posted from a signal handler (async-signal-safe); the next break poll
  // reports it.
  RENFOLD_CONSOLE_API void PostFault(int number) noexcept;
  [[noreturn]] void ReportFatalError();
  // Runs the armed handler for a trapped failure; when it returns, control is back in the
  // dialogue and the failure counts as handled.
  RENFOLD_CONSOLE_API void DispatchTrappedFailure();

  // The command tail as the dialogue reads it: leading blanks skipped, a-z upper-cased.
  RENFOLD_CONSOLE_API std::string CommandLineText();
  // The system's rename of a directory entry: 0 on success, else the system's error code. A
  // hardware failure reported by the critical-error callback raises its error instead.
  RENFOLD_CONSOLE_API int RenameEntry(std::string_view oldName, std::string_view newName);

  // Read access for the tests and the prompted read.
  const ConsoleState& State() const override { return state_; }
  const ConsoleFrame& Frame() const override { return frame_; }
  const ErrorTrapState& Trap() const { return trap_; }

  // The keyboard watch: decides for every key event before the type-ahead sees it.
  host::WatchVerdict KeyboardWatch(const host::KeyEvent& event) noexcept;

 private:
  host::WatchVerdict Inspect(const host::KeyEvent& event) noexcept override {
    return KeyboardWatch(event);
  }

  // What only the prompted read uses (PromptConsole).
  host::Video& Display() override { return video_; }
  host::Keyboard& Keys() override { return keyboard_; }
  void PrepareScreen() override;
  void ScrollWindow() override;
  void ScreenChar(std::uint8_t byte) override;
  void ScreenLineEnd() override;
  void PlaceVisibleCursor() override;
  unsigned long ScrollCount() const override { return scrollCount_; }
  void EchoToPrinter(std::uint8_t byte) override;
  host::PcKey ReadStdinKey() override;
  bool ToggleFunctionKeyLine() override;

  void AppendStreamByte(std::string& bytes, std::uint8_t byte);
  void WriteStream(std::string_view text);
  void WritePlain(std::string_view text);

  void WaitWhilePaused();
  void TogglePrinterEcho();
  void HoldForKey();
  void SetErrorLocation(const void* returnAddress);
  [[noreturn]] void StartupFailure(std::string_view message);

  host::Video& video_;
  host::Keyboard& keyboard_;
  host::Dos& dos_;
  ConsoleState state_;
  ConsoleFrame frame_;
  ErrorTrapState trap_;
  bool consoleUsed_ = false;
  bool functionKeyLine_ = false;      // the function-key line of the prompted read, on or off
  unsigned long scrollCount_ = 0;     // scrolls of the text window so far, for the prompted read
  std::atomic<int> pendingFault_{0};  // a posted fault's error number, 0 when none
  bool stdinAfterCr_ = false;  // the last byte read from a redirected standard input was a CR
  const void* promptSite_ = nullptr;  // where the prompt now reading is in the program
};

}  // namespace renfold::console
