#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace renfold::console {

// Why the program ends.
enum class EndReason { Plain, Break, FatalError, StartupFailure };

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

// Where a failure was raised: a base that identifies the module and an offset in it.
struct ErrorLocation {
  std::uint16_t base = 0;
  std::uint16_t offset = 0;
};

using TrapHandler = std::function<void()>;

// The error trap.
struct ErrorTrapState {
  TrapHandler trapHandler;
  bool handlingError = false;
  int lastError = 0;
  ErrorLocation errorLocation;
};

// Thrown by a trapped failure to leave the failing operation and every procedure above it; the
// dialogue's pass loop catches it and hands it to Console::DispatchTrappedFailure.
struct TrappedFailure {};

}  // namespace renfold::console
