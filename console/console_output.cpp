// The colour text output: the screen written cell by cell, or a redirected standard output
// written as plain bytes.
#include "console/console_output.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "console/error_sites.h"
#include "console/error_texts.h"
#include "console/error_trap.h"
#include "console/host/ascii.h"

namespace renfold::console {
namespace {

using host::kCarriageReturn;
using host::kLineFeed;

bool IsKeptSize(host::ScreenSize size) {
  return (size.columns == 80 || size.columns == 40) &&
         (size.rows == 25 || size.rows == 43 || size.rows == 50);
}

// The bytes that act on the screen instead of showing as a symbol.
constexpr std::uint8_t kNul = 0;
constexpr std::uint8_t kBell = 7;
constexpr std::uint8_t kFirstSymbol = 32;  // bytes below are control bytes

constexpr int kMaxForeground = 31;  // 16 to 31 blink
constexpr int kMaxBackground = 15;  // 8 to 15 show as 0 to 7

std::uint8_t Narrow(int value) {
  return static_cast<std::uint8_t>(value);
}

}  // namespace

void ConsoleOutput::InitConsole() {
  state_.stdoutRedirected = !dos_.IsConsole(host::kStdout);
  const host::ScreenSize size = video_.StartSize();
  if (IsKeptSize(size)) {
    state_.screenWidth = Narrow(size.columns);
    state_.screenRows = Narrow(size.rows);
  } else {
    state_.setModePending = true;
    state_.screenWidth = size.columns == 40 ? 40 : 80;
    state_.screenRows = 25;
  }
  state_.foreground = 7;
  state_.background = 0;
  state_.attribute = 7;
  state_.windowTop = 1;
  state_.windowBottom = Narrow(state_.screenRows - 1);
  if (state_.setModePending) {
    state_.cursorRow = 1;
    state_.cursorColumn = 1;
    return;
  }
  const host::CellPos at = video_.StartCursor();
  const int row = at.row < 1 ? 1 : at.row;
  const int column = at.column < 1                    ? 1
                     : at.column > state_.screenWidth ? state_.screenWidth
                                                      : at.column;
  state_.cursorColumn = Narrow(column);
  if (row >= state_.screenRows) {
    state_.cursorRow = state_.windowBottom;
    state_.scrollPending = true;
  } else {
    state_.cursorRow = Narrow(row);
  }
}

void ConsoleOutput::PrepareScreen() {
  if (state_.screenPrepared) return;
  state_.screenPrepared = true;
  consoleUsed_ = true;
  if (state_.setModePending) {
    video_.SetTextMode({state_.screenWidth, state_.screenRows});
  } else if (state_.scrollPending) {
    ScrollWindow();
  }
}

void ConsoleOutput::SetColour(int foreground, int background) {
  PrepareScreen();
  if (foreground < 0 || foreground > kMaxForeground || background < 0 ||
      background > kMaxBackground) {
    trap_.RaiseError(error::kIllegalFunctionCall, site::kColour);
  }
  state_.foreground = Narrow(foreground);
  state_.background = Narrow(background);
  state_.attribute = Narrow((foreground >= 16 ? 128 : 0) + 16 * (background % 8) + foreground % 16);
}

void ConsoleOutput::ScrollWindow() {
  video_.ScrollUp(state_.windowTop, state_.windowBottom, state_.attribute);
  ++scrollCount_;
}

void ConsoleOutput::PlaceVisibleCursor() {
  const int column =
      state_.cursorColumn > state_.screenWidth ? state_.screenWidth : state_.cursorColumn;
  video_.PlaceCursor({state_.cursorRow, column});
}

void ConsoleOutput::ScreenLineEnd() {
  PrepareScreen();
  state_.cursorColumn = 1;
  if (state_.cursorRow >= state_.windowBottom) {
    ScrollWindow();
  } else {
    ++state_.cursorRow;
  }
  PlaceVisibleCursor();
}

void ConsoleOutput::ScreenChar(std::uint8_t byte) {
  PrepareScreen();
  if (state_.cursorColumn > state_.screenWidth) ScreenLineEnd();
  const char character = static_cast<char>(byte);
  video_.WriteCells({state_.cursorRow, state_.cursorColumn}, std::string_view(&character, 1),
                    state_.attribute);
  ++state_.cursorColumn;
  PlaceVisibleCursor();
}

void ConsoleOutput::EchoToPrinter(std::uint8_t byte) {
  if (!state_.printerEcho) return;  // switched off while an earlier byte waited
  std::string bytes(1, static_cast<char>(byte));
  if (byte == kCarriageReturn) bytes += '\n';
  WriteToPrinter(bytes);
}

void ConsoleOutput::WriteToPrinter(std::string_view bytes) {
  const unsigned long copy = echoSwitches_;
  while (!bytes.empty()) {
    const host::PrinterWrite write = dos_.WritePrinter(bytes);
    bytes.remove_prefix(std::min(write.written, bytes.size()));
    if (write.end == host::PrinterWrite::End::Failed) {
      trap_.RaiseError(error::kDeviceIoError, site::kPrinterCopy);
    }
    if (write.end != host::PrinterWrite::End::Full) continue;
    FlushOutput();  // what was written so far shows while the printer waits
    const host::PrinterWaitEnd waited = dos_.AwaitPrinter();
    if (waited == host::PrinterWaitEnd::Failed) {
      trap_.RaiseError(error::kDeviceIoError, site::kPrinterCopy);
    }
    if (waited == host::PrinterWaitEnd::Interrupted && printerWait_ != nullptr) {
      printerWait_->WhilePrinterWaits();
      if (echoSwitches_ != copy) return;  // the rest belonged to the copy switched off
    }
  }
}

void ConsoleOutput::AppendStreamByte(std::string& bytes, std::uint8_t byte) {
  if (byte == kCarriageReturn || byte == kLineFeed) {
    bytes += "\r\n";
    state_.streamColumn = 1;
  } else if (byte != kNul) {
    bytes += static_cast<char>(byte);
    ++state_.streamColumn;  // an 8-bit column, as the console keeps it
  }
}

void ConsoleOutput::WriteStream(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() + 2);
  while (!text.empty()) {
    // The plain characters up to the next line end or NUL go in at once.
    const auto control = std::find_if(text.begin(), text.end(), [](char c) {
      const auto byte = static_cast<std::uint8_t>(c);
      return byte == kCarriageReturn || byte == kLineFeed || byte == kNul;
    });
    const auto plain = static_cast<std::size_t>(control - text.begin());
    bytes.append(text.data(), plain);
    state_.streamColumn = static_cast<std::uint8_t>(state_.streamColumn + plain);
    if (plain == text.size()) break;
    AppendStreamByte(bytes, static_cast<std::uint8_t>(text[plain]));
    text.remove_prefix(plain + 1);
  }
  // Write failures of a redirected standard output are not reported.
  if (!bytes.empty()) dos_.Write(host::kStdout, bytes);
}

void ConsoleOutput::PutChar(std::uint8_t byte) {
  if (state_.stdoutRedirected) {
    const char character = static_cast<char>(byte);
    WriteStream(std::string_view(&character, 1));
    return;
  }
  if (byte == kBell) {
    PrepareScreen();
    video_.Beep();
  } else if (byte == kLineFeed || byte == kCarriageReturn) {
    ScreenLineEnd();
  } else {
    ScreenChar(byte);
  }
  if (state_.printerEcho) EchoToPrinter(byte);
}

void ConsoleOutput::PutText(std::string_view text) {
  const bool block = !state_.stdoutRedirected && !state_.printerEcho && !text.empty() &&
                     state_.cursorColumn + text.size() <= state_.screenWidth + 1u;
  bool plainCharacters = true;
  for (char c : text)
    plainCharacters = plainCharacters && static_cast<std::uint8_t>(c) >= kFirstSymbol;
  if (block && plainCharacters) {
    // Fits within the current row: one block of cells.
    PrepareScreen();
    video_.WriteCells({state_.cursorRow, state_.cursorColumn}, text, state_.attribute);
    state_.cursorColumn = Narrow(state_.cursorColumn + static_cast<int>(text.size()));
    PlaceVisibleCursor();
    return;
  }
  if (state_.stdoutRedirected) {
    WriteStream(text);
    return;
  }
  for (char c : text) PutChar(static_cast<std::uint8_t>(c));
}

void ConsoleOutput::NewLine() {
  PutChar(kCarriageReturn);
}

void ConsoleOutput::PrintText(std::string_view text) {
  const int column = state_.stdoutRedirected ? state_.streamColumn : state_.cursorColumn;
  const long room = static_cast<long>(state_.screenWidth) - (column - 1);
  if (static_cast<long>(text.size()) > room && column != 1) NewLine();
  PutText(text);
}

void ConsoleOutput::PrintLine(std::string_view text) {
  PrintText(text);
  NewLine();
}

void ConsoleOutput::MoveTo(int row, int column) {
  PrepareScreen();
  state_.cursorRow = Narrow(row);
  state_.cursorColumn = Narrow(column);
  PlaceVisibleCursor();
}

void ConsoleOutput::TogglePrinterEcho() {
  state_.printerEcho = !state_.printerEcho;
  ++echoSwitches_;
  if (!state_.printerEcho) dos_.ClosePrinter();
}

void ConsoleOutput::FlushOutput() {
  dos_.FlushOutput();
  video_.Flush();
}

void ConsoleOutput::WritePlain(std::string_view text) {
  dos_.FlushOutput();  // what went to standard output before stays before the screen's bytes
  if (state_.stdoutRedirected) {
    video_.Flush();
  } else {
    video_.BeginPlainOutput();
  }
  for (char c : text) dos_.PlainOutput(c);
}

void ConsoleOutput::RestoreConsole() {
  if (consoleUsed_) video_.Restore();
}

}  // namespace renfold::console
