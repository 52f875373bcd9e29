#pragma once

#include <string>
#include <string_view>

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
using DialogueEntry = void (*)(Console& console);

// The console layer as the dialogue holds it: colour text output, the prompted read, the
// numbered errors with the error trap and the fatal report, the break key, the start and the end
// of the program. One instance lives for the whole run; it builds its parts on the host services
// given to it and hands each call to the part that owns it.
// What renfold-shared calls is marked RENFOLD_CONSOLE_API and defined in console.cpp, inside the
// library: the parts themselves are not exported.
class Console final {
 public:
  RENFOLD_CONSOLE_API Console(host::Video& video, host::Keyboard& keyboard, host::Dos& dos);
  RENFOLD_CONSOLE_API ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Start, break key and exit (ProgramFrame).
  [[noreturn]] RENFOLD_CONSOLE_API void StartProgram(DialogueEntry runDialogue);
  RENFOLD_CONSOLE_API void PollKeyboard();
  [[noreturn]] RENFOLD_CONSOLE_API void EndProgram(EndReason reason);
  // The fault posted from a signal handler (async-signal-safe); the next break poll reports it.
  RENFOLD_CONSOLE_API void PostFault(int number) noexcept;
  // The keyboard watch: decides for every key event before the type-ahead sees it.
  host::WatchVerdict KeyboardWatch(const host::KeyEvent& event) noexcept {
    return frame_.KeyboardWatch(event);
  }

  // Colour text output (ConsoleOutput).
  void InitConsole() { output_.InitConsole(); }
  RENFOLD_CONSOLE_API void SetColour(int foreground, int background);
  void PutText(std::string_view text) { output_.PutText(text); }
  void NewLine() { output_.NewLine(); }
  RENFOLD_CONSOLE_API void PrintText(std::string_view text);
  RENFOLD_CONSOLE_API void PrintLine(std::string_view text);

  // Prompted line input (PromptedRead): shows the prompt and "? ", reads one reply. A failed
  // read (the end of a redirected input), and a divide error sent while it waits, are reported
  // at site, the prompt's place in the program.
  RENFOLD_CONSOLE_API std::string PromptLine(std::string_view prompt,
                                             ErrorLocation site = site::kPrompt);
  // The prompted read's parts, for a read without a prompt.
  PromptedRead& Prompting() { return prompt_; }

  // Errors (ErrorTrap). RaiseError does not return: it throws TrappedFailure when the trap takes
  // the failure, else it reports it and ends the program. Both record site, the raising place's
  // location.
  RENFOLD_CONSOLE_API void SetErrorTrap(TrapHandler handler);
  [[noreturn]] RENFOLD_CONSOLE_API void RaiseError(int number, ErrorLocation site);
  // A failure that no trap may take: a processor fault (the divide error, which arrives in a
  // signal handler that no exception may leave) or storage exhausted outside the prompted read.
  // Recorded like a raised error and reported at once.
  [[noreturn]] RENFOLD_CONSOLE_API void ReportFault(int number, ErrorLocation site);
  // Runs the armed handler for a trapped failure; when it returns, control is back in the
  // dialogue and the failure counts as handled.
  RENFOLD_CONSOLE_API void DispatchTrappedFailure();

  // The command tail as the dialogue reads it: leading blanks skipped, a-z upper-cased.
  RENFOLD_CONSOLE_API std::string CommandLineText();
  // The system's rename of a directory entry: 0 on success, else the system's error code. A
  // hardware failure reported by the critical-error callback raises its error instead.
  RENFOLD_CONSOLE_API int RenameEntry(std::string_view oldName, std::string_view newName);

  // Read access for the tests.
  const ConsoleState& State() const { return output_.State(); }
  const ConsoleFrame& Frame() const { return frame_.Frame(); }
  const ErrorTrapState& Trap() const { return trap_.State(); }

 private:
  host::Dos& dos_;
  // The parts in a chain, each built on those before it: the trap, the output that raises into
  // it, the frame that uses both (and takes the trap's fatal end), the prompted read on all.
  ErrorTrap trap_;
  ConsoleOutput output_;
  ProgramFrame frame_;
  PromptedRead prompt_;
};

}  // namespace renfold::console
