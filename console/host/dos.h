#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace renfold::host {

struct DosVersion {
  int major = 5;
  int minor = 0;
};

// The DOS error codes of the rename service.
namespace dos_error {
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kAccessDenied = 5;
inline constexpr int kCurrentDirectory = 16;
inline constexpr int kNotSameDevice = 17;
inline constexpr int kFailOnCriticalError = 83;
}  // namespace dos_error

// A hardware failure that the system's critical-error callback reports during a request.
enum class HardwareFailure {
  kNone,
  kWriteProtected,  // a write-protected disk
  kDeviceFailure,   // any other failure of the device
};

// The outcome of the rename service: dosError is 0 on success, else a DOS error code
// (dos_error); with dos_error::kFailOnCriticalError, hardware says which failure stopped it.
struct RenameResult {
  int dosError = 0;
  HardwareFailure hardware = HardwareFailure::kNone;
};

// What a read of standard input gave: a byte, or none: the end of the input, or a signal that
// came while the read waited (interrupted; the caller acts on it and reads again).
struct StdinByte {
  std::optional<std::uint8_t> byte;
  bool interrupted = false;
  friend bool operator==(const StdinByte&, const StdinByte&) = default;
};

// What a write to the printer did: the bytes it took, and how it ended.
struct PrinterWrite {
  enum class End {
    Done,    // every byte taken
    Failed,  // the printer failed (none to be found, or gone)
    Full,    // the printer takes no more bytes now: AwaitPrinter, then write the rest
  };
  std::size_t written = 0;
  End end = End::Done;
  friend bool operator==(const PrinterWrite&, const PrinterWrite&) = default;
};

// How a wait for the printer ended.
enum class PrinterWaitEnd {
  Room,         // it takes bytes again
  Interrupted,  // a signal or a key came first: the caller acts on it, then writes again
  Failed,       // it has taken nothing for too long: it has stopped for good
};

inline constexpr int kStdin = 0;
inline constexpr int kStdout = 1;
inline constexpr int kPrinter = 4;

// The operating-system services the console layer calls.
class Dos {
 public:
  virtual ~Dos() = default;

  virtual DosVersion Version() = 0;
  virtual bool NetworkInstalled() = 0;
  // True when the handle (0 or 1) is a character device that is the console.
  virtual bool IsConsole(int handle) = 0;
  // Writes bytes to standard output (handle 1); false on failure.
  virtual bool Write(int handle, std::string_view bytes) = 0;
  // Writes bytes to the printer (handle 4), as many as it takes now, without waiting.
  virtual PrinterWrite WritePrinter(std::string_view bytes) = 0;
  // Waits until the printer, full after a write, takes bytes again: as long as it is slow and
  // has not stopped for good. A signal or a key ends the wait early.
  virtual PrinterWaitEnd AwaitPrinter() = 0;
  // Reads one byte from standard input; nothing at the end of the input or when a signal came
  // while it waited (StdinByte::interrupted).
  virtual StdinByte ReadStdinByte() = 0;
  // The system's plain character output to standard output (no colour, no screen bookkeeping).
  virtual void PlainOutput(char character) = 0;
  // Writes what Write and PlainOutput have gathered for standard output, if they gather it. The
  // console calls it before it writes the screen; the service itself before it reads standard
  // input and when it ends the process. False when that write failed.
  virtual bool FlushOutput() { return true; }
  // The process's command tail in code page 437, without its carriage return (at most 126 bytes).
  virtual std::string CommandTail() = 0;
  // Renames a file or directory; both names are complete DOS paths as prepared for the system.
  virtual RenameResult Rename(std::string_view oldName, std::string_view newName) = 0;
  // Closes the printer copy's device, if it was opened.
  virtual void ClosePrinter() = 0;
  // Ends the process; without a status on systems older than 2.0.
  [[noreturn]] virtual void Terminate(std::optional<int> status) = 0;
};

}  // namespace renfold::host
