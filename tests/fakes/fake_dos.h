#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/host/dos.h"

namespace renfold::test {

// Thrown by Terminate, so that a test sees the end of the program and its status.
struct ProgramExit {
  std::optional<int> status;
};

// The operating system for in-process tests: standard output and the printer are captured,
// standard input is a byte string when it is redirected, the rename is a function of the test.
class FakeDos final : public host::Dos {
 public:
  host::DosVersion Version() override { return version; }
  bool NetworkInstalled() override { return network; }
  bool IsConsole(int handle) override;
  bool Write(int handle, std::string_view bytes) override;
  host::PrinterWrite WritePrinter(std::string_view bytes) override;
  host::PrinterWaitEnd AwaitPrinter() override;
  host::StdinByte ReadStdinByte() override;
  void PlainOutput(char character) override {
    output += character;
    plain += character;
  }
  std::string CommandTail() override;
  host::RenameResult Rename(std::string_view oldName, std::string_view newName) override;
  void ClosePrinter() override { ++printerCloses; }
  [[noreturn]] void Terminate(std::optional<int> status) override;

  host::DosVersion version{5, 0};
  bool network = false;
  bool stdinIsConsole = true;
  bool stdoutIsConsole = true;
  std::string commandTail;
  bool commandTailOutOfMemory = false;  // reading the tail finds no storage left
  std::string stdinBytes;               // read when standard input is not the console
  std::string output;   // everything written to standard output, plain output included
  std::string plain;    // the plain output alone
  std::string printer;  // bytes of the printer copy
  bool printerFails = false;
  // The bytes the printer takes before it is full (unset: all). Each wait for it runs
  // whilePrinterWaits (where the test posts what comes meanwhile, and may give room) and ends
  // with room when there is some, else interrupted; after kPrinterWaitLimit waits it fails, as a
  // printer that has stopped for good.
  std::optional<std::size_t> printerRoom;
  std::function<void()> whilePrinterWaits;
  int printerWaits = 0;
  static constexpr int kPrinterWaitLimit = 100;
  int printerCloses = 0;
  struct RenameCall {
    std::string oldName;
    std::string newName;
  };
  std::vector<RenameCall> renames;
  // The answer of the rename service; succeeds when unset.
  std::function<host::RenameResult(std::string_view, std::string_view)> renameResult;

 private:
  std::size_t stdinPos_ = 0;
};

}  // namespace renfold::test
