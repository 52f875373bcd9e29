#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/error_trap.h"
#include "console/host/dos.h"
#include "console/host/video.h"
#include "console/printer_wait.h"

namespace renfold::console {

// The console output state: colours, output position, text window. Positions count from 1.
struct ConsoleState {
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;
  std::uint8_t attribute = 7;
  std::uint8_t cursorRow = 1;
  std::uint8_t cursorColumn = 1;  // screenWidth + 1: the row is full
  std::uint8_t screenWidth = 80;
  std::uint8_t screenRows = 25;
  std::uint8_t windowTop = 1;
  std::uint8_t windowBottom = 24;
  bool stdoutRedirected = false;
  bool printerEcho = false;
  std::uint8_t streamColumn = 1;
  bool setModePending = false;
  bool scrollPending = false;
  bool screenPrepared = false;
};

// The colour text output: the screen written cell by cell, or a redirected standard output
// written as plain bytes, with the printer copy; and the plain output of the end-path texts.
// Owns ConsoleState.
class ConsoleOutput {
 public:
  // Failures of the output (a colour out of range, a broken printer copy) are raised in the trap.
  ConsoleOutput(host::Video& video, host::Dos& dos, ErrorTrap& trap)
      : video_(video), dos_(dos), trap_(trap) {}

  void InitConsole();
  void SetColour(int foreground, int background);
  void PutChar(std::uint8_t byte);
  void PutText(std::string_view text);
  void NewLine();
  void PrintText(std::string_view text);
  void PrintLine(std::string_view text);
  void MoveTo(int row, int column);

  // Screen-only writes for the reply line: no stream, no printer copy, no control actions
  // (every byte shows as its symbol).
  void PrepareScreen();
  void ScreenChar(std::uint8_t byte);
  void ScreenLineEnd();
  void ScrollWindow();
  void PlaceVisibleCursor();
  // Scrolls of the text window so far, so that a reply line can follow its rows.
  unsigned long ScrollCount() const { return scrollCount_; }
  // One byte to the printer copy, while it is on. A printer that cannot take it yet lets the
  // program act on what comes meanwhile (printer wait); the copy switched off then drops the rest.
  void EchoToPrinter(std::uint8_t byte);
  // Switches the printer copy on or off; switched off, the printer is closed.
  void TogglePrinterEcho();
  // What runs each time a signal or a key ends a printer's wait (not owned; nullptr: nothing).
  void SetPrinterWait(PrinterWait* wait) { printerWait_ = wait; }

  // Writes what is gathered for standard output, then the screen's buffered bytes: before the
  // program waits for a key.
  void FlushOutput();
  // Text to standard output through the system's plain character output, without colour: the
  // end-path texts and the fatal report.
  void WritePlain(std::string_view text);
  // Gives the screen back as it was found, when the program has drawn on it.
  void RestoreConsole();

  const ConsoleState& State() const { return state_; }

 private:
  void AppendStreamByte(std::string& bytes, std::uint8_t byte);
  void WriteStream(std::string_view text);
  void WriteToPrinter(std::string_view bytes);

  host::Video& video_;
  host::Dos& dos_;
  ErrorTrap& trap_;
  ConsoleState state_;
  bool consoleUsed_ = false;
  unsigned long scrollCount_ = 0;  // scrolls of the text window so far, for the prompted read
  PrinterWait* printerWait_ = nullptr;
  unsigned long echoSwitches_ = 0;  // switches of the printer copy so far
};

}  // namespace renfold::console
