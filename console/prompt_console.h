#pragma once

#include <cstdint>
#include <string_view>

#include "console/console_output.h"
#include "console/host/keyboard.h"
#include "console/host/pc_key.h"
#include "console/host/video.h"
#include "console/program_frame.h"

namespace renfold::console {

// What the prompted read needs of the console: its state, its output, and the screen-only
// writes of the reply line. PromptedRead implements it from the console's parts; the prompted
// read sees nothing else.
class PromptConsole {
 public:
  virtual const ConsoleState& State() const = 0;
  virtual const ConsoleFrame& Frame() const = 0;
  virtual host::Video& Display() = 0;
  virtual host::Keyboard& Keys() = 0;

  // The console's own operations (see ConsoleOutput and ProgramFrame).
  virtual void PutText(std::string_view text) = 0;
  virtual void NewLine() = 0;
  virtual void MoveTo(int row, int column) = 0;
  virtual void PollKeyboard() = 0;
  // Writes what is gathered for standard output, then the screen's buffered bytes (before a
  // wait for input).
  virtual void FlushOutput() = 0;
  [[noreturn]] virtual void OnBreak() = 0;

  // Screen-only writes for the reply line: no stream, no printer copy, no control actions
  // (every byte shows as its symbol).
  virtual void PrepareScreen() = 0;
  virtual void ScreenChar(std::uint8_t byte) = 0;
  virtual void ScreenLineEnd() = 0;
  virtual void ScrollWindow() = 0;
  virtual void PlaceVisibleCursor() = 0;
  // Scrolls of the text window so far, so that a reply line can follow its rows.
  virtual unsigned long ScrollCount() const = 0;
  // One byte to the printer copy.
  virtual void EchoToPrinter(std::uint8_t byte) = 0;
  // The next key from a redirected standard input: a CR ends the line, and so does an LF unless
  // it is the second half of a CR LF. The end of the input raises its error.
  virtual host::PcKey ReadStdinKey() = 0;
  // Switches the function-key line on or off; true when it is on now.
  virtual bool ToggleFunctionKeyLine() = 0;

 protected:
  PromptConsole() = default;
  ~PromptConsole() = default;
  PromptConsole(const PromptConsole&) = default;
  PromptConsole& operator=(const PromptConsole&) = default;
};

}  // namespace renfold::console
