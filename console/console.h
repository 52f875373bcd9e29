#pragma once

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "console/console_output.h"
#include "console/error_location.h"
#include "console/error_sites.h"
#include "console/error_trap.h"
#include "console/host/dos.h"
#include "console/host/keyboard.h"
#include "console/host/library_api.h"
#include "console/host/pc_key.h"
#include "console/host/video.h"
#include "console/program_frame.h"
#include "console/prompted_read.h"

namespace renfold::console {

class Console;
// The dialogue's entry: the program's own code, called by the console's start.
using DialogueEntry = void (*)(Console& console);

// What a call into the console came to. The calls that may fail come back with it from inside
// the console library, and the failure is thrown only here, in the caller's own code:
// renfold-shared and its library each carry their own C++ run-time, and no exception leaves the
// library.
enum class Outcome : std::uint8_t {
  Done,
  Trapped,       // the trap took a failure: TrappedFailure
  OutOfStorage,  // no storage left for text: std::bad_alloc
};

// The console layer as the dialogue holds it: colour text output, the prompted read, the
// numbered errors with the error trap and the fatal report, the break key, the start and the end
// of the program. One instance lives for the whole run; it builds its parts on the host services
// given to it and hands each call to the part that owns it.
// What renfold-shared calls is marked RENFOLD_CONSOLE_API and defined in console.cpp, inside the
// library: the parts themselves are not exported. The dialogue's calls are inline here, compiled
// into the caller: each hands its work to a guarded call into the library and throws its
// outcome in the caller's module. (The library builds the console itself, in its start:
// app/run_program.h.)
class Console final {
 public:
  Console(host::Video& video, host::Keyboard& keyboard, host::Dos& dos);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Start, break key and exit (ProgramFrame). The dialogue's entry catches whatever it throws
  // itself, so that no exception comes back into the library.
  [[noreturn]] void StartProgram(DialogueEntry runDialogue);
  void PollKeyboard() { Rethrow(GuardedPollKeyboard()); }
  [[noreturn]] RENFOLD_CONSOLE_API void EndProgram(EndReason reason);
  // The fault posted from a signal handler (async-signal-safe); the next break poll reports it.
  void PostFault(int number) noexcept;
  // The keyboard watch: decides for every key event before the type-ahead sees it.
  host::WatchVerdict KeyboardWatch(const host::KeyEvent& event) noexcept {
    return frame_.KeyboardWatch(event);
  }

  // Colour text output (ConsoleOutput).
  void InitConsole() { output_.InitConsole(); }
  void SetColour(int foreground, int background) {
    Rethrow(GuardedSetColour(foreground, background));
  }
  void PutText(std::string_view text) { output_.PutText(text); }
  void NewLine() { output_.NewLine(); }
  void PrintText(std::string_view text) { Rethrow(GuardedPrintText(text)); }
  void PrintLine(std::string_view text) { Rethrow(GuardedPrintLine(text)); }

  // Prompted line input (PromptedRead): shows the prompt and "? ", reads one reply. A failed
  // read (the end of a redirected input), and a divide error sent while it waits, are reported
  // at site, the prompt's place in the program.
  std::string PromptLine(std::string_view prompt, ErrorLocation site = site::kPrompt) {
    std::string reply;
    Rethrow(GuardedPromptLine(prompt, site, reply));
    return reply;
  }
  // The prompted read's parts, for a read without a prompt.
  PromptedRead& Prompting() { return prompt_; }

  // Errors (ErrorTrap). RaiseError does not return: it throws TrappedFailure when the trap takes
  // the failure, else it reports it and ends the program. Both record site, the raising place's
  // location.
  void SetErrorTrap(TrapHandler handler) { Rethrow(GuardedSetErrorTrap(std::move(handler))); }
  [[noreturn]] void RaiseError(int number, ErrorLocation site) {
    Rethrow(GuardedRaiseError(number, site));
    std::abort();  // a raised error comes back only when the trap took it
  }
  // A failure that no trap may take: a processor fault (the divide error, which arrives in a
  // signal handler that no exception may leave) or storage exhausted. Recorded like a raised
  // error and reported at once.
  [[noreturn]] RENFOLD_CONSOLE_API void ReportFault(int number, ErrorLocation site);
  // Runs the armed handler for a trapped failure, in the caller's code; when it returns, control
  // is back in the dialogue and the failure counts as handled.
  void DispatchTrappedFailure() {
    const TrapHandler handler = trap_.State().trapHandler;
    handler();
    TrappedFailureHandled();
  }

  // The command tail as the dialogue reads it: leading blanks skipped, a-z upper-cased.
  std::string CommandLineText() {
    std::string text;
    Rethrow(GuardedCommandLineText(text));
    return text;
  }
  // The system's rename of a directory entry: 0 on success, else the system's error code. A
  // hardware failure reported by the critical-error callback raises its error instead.
  int RenameEntry(std::string_view oldName, std::string_view newName) {
    int code = 0;
    Rethrow(GuardedRenameEntry(oldName, newName, code));
    return code;
  }

  // Read access for the tests.
  const ConsoleState& State() const { return output_.State(); }
  const ConsoleFrame& Frame() const { return frame_.Frame(); }
  const ErrorTrapState& Trap() const { return trap_.State(); }

 private:
  // An outcome other than Done thrown as its exception, by the caller's C++ run-time.
  static void Rethrow(Outcome outcome) {
    if (outcome == Outcome::Trapped) throw TrappedFailure{};
    if (outcome == Outcome::OutOfStorage) throw std::bad_alloc{};
  }

  // The calls into the library, each with what it came to.
  RENFOLD_CONSOLE_API Outcome GuardedPollKeyboard();
  RENFOLD_CONSOLE_API Outcome GuardedSetColour(int foreground, int background);
  RENFOLD_CONSOLE_API Outcome GuardedPrintText(std::string_view text);
  RENFOLD_CONSOLE_API Outcome GuardedPrintLine(std::string_view text);
  RENFOLD_CONSOLE_API Outcome GuardedPromptLine(std::string_view prompt, ErrorLocation site,
                                                std::string& reply);
  RENFOLD_CONSOLE_API Outcome GuardedSetErrorTrap(TrapHandler handler);
  RENFOLD_CONSOLE_API Outcome GuardedRaiseError(int number, ErrorLocation site);
  RENFOLD_CONSOLE_API void TrappedFailureHandled();
  RENFOLD_CONSOLE_API Outcome GuardedCommandLineText(std::string& text);
  RENFOLD_CONSOLE_API Outcome GuardedRenameEntry(std::string_view oldName, std::string_view newName,
                                                 int& code);

  host::Dos& dos_;
  // The parts in a chain, each built on those before it: the trap, the output that raises into
  // it, the frame that uses both (and takes the trap's fatal end), the prompted read on all.
  ErrorTrap trap_;
  ConsoleOutput output_;
  ProgramFrame frame_;
  PromptedRead prompt_;
};

}  // namespace renfold::console
