#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/host/dos.h"
#include "console/host/high_byte_characters.h"
#include "console/host/linux/dos_rename.h"
#include "console/host/linux/print_spooler.h"
#include "console/host/linux/stdin_reader.h"
#include "console/host/linux/tty_session.h"

namespace renfold::host::linux_host {

// The command tail: the arguments joined with single blanks, in code page 437, cut to 126 bytes.
// From UTF-8 when the locale's codeset is; else from the locale's single-byte characters where
// they are given (highBytes); else the bytes as they are. A character that code page 437 lacks,
// and a byte that is no character of the locale, becomes a '?'.
std::string MakeCommandTail(const std::vector<std::string>& arguments, bool utf8,
                            const std::optional<HighByteCharacters>& highBytes = std::nullopt);

// The DOS services on Linux: handles 0 and 1 are descriptors 0 and 1, the printer (handle 4) is
// the print spooler, the rename works on the host's folders (C: is the directory the program was
// started in, Z: the root). Version 5.0, no network.
class LinuxDos final : public Dos {
 public:
  // argc and argv as main() received them (the command tail is taken from them now, the locale
  // from the environment); the current directory becomes drive C:. beforeExit, when set, runs
  // first thing in Terminate (the place to give the terminal back).
  LinuxDos(int argc, const char* const* argv, std::function<void()> beforeExit);
  // The same with a rename service of the caller's (tests).
  LinuxDos(int argc, const char* const* argv, std::function<void()> beforeExit, DosRename rename);
  // Out of line, so that a program using the shared library needs no vtable from it.
  ~LinuxDos() override;
  LinuxDos(const LinuxDos&) = delete;
  LinuxDos& operator=(const LinuxDos&) = delete;

  DosVersion Version() override { return {5, 0}; }
  bool NetworkInstalled() override { return false; }
  bool IsConsole(int handle) override {
    return terminal_ != nullptr ? terminal_->IsThisTerminal(handle) : IsControllingTerminal(handle);
  }
  // The handles are compared with this session's terminal (which must outlive this object),
  // instead of opening the controlling terminal for each question.
  void UseTerminal(const TtySession* terminal) { terminal_ = terminal; }
  // A redirected standard input that is a pipe or a device, and a printer that cannot take the
  // copy yet, wait in the program's one wait (not owned), so that a signal ends the wait.
  void WaitIn(InputWait* wait) {
    stdin_.WaitIn(wait);
    printer_.WaitIn(wait);
  }
  // A key typed while the printer waits ends the wait too, once takeIn has taken the terminal's
  // input in (see PrintSpooler::WatchKeys).
  void WatchKeysWhilePrinting(int terminal, std::function<bool()> takeIn) {
    printer_.WatchKeys(terminal, std::move(takeIn));
  }
  // Standard output is gathered (with the plain output) and written by FlushOutput, which
  // reading standard input and Terminate do first.
  bool Write(int handle, std::string_view bytes) override;
  PrinterWrite WritePrinter(std::string_view bytes) override { return printer_.Write(bytes); }
  PrinterWaitEnd AwaitPrinter() override { return printer_.Await(); }
  bool FlushOutput() override;
  StdinByte ReadStdinByte() override;
  void PlainOutput(char character) override;
  std::string CommandTail() override { return commandTail_; }
  RenameResult Rename(std::string_view oldName, std::string_view newName) override {
    return rename_.Rename(oldName, newName);
  }
  void ClosePrinter() override { printer_.Close(); }
  // Runs beforeExit, ends the printer's job and ends the process with the status (0 without one).
  [[noreturn]] void Terminate(std::optional<int> status) override;

 private:
  std::string commandTail_;
  std::string pendingStdout_;
  const TtySession* terminal_ = nullptr;
  std::function<void()> beforeExit_;
  DosRename rename_;
  PrintSpooler printer_;
  StdinReader stdin_{kStdin};
};

}  // namespace renfold::host::linux_host
