#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "console/host/dos.h"
#include "console/host/linux/input_wait.h"
#include "console/host/linux/owned_fd.h"
#include "console/host/linux/printer_stall.h"

namespace renfold::host::linux_host {

// The printer: the system's print spooler (lp, else lpr), started at the first byte written and
// fed through a pipe until Close. Its own output goes to /dev/null.
//
// The spooler is looked for in the absolute folders of PATH only: an empty or relative entry
// names a folder of wherever the program was started, and the program is run inside foreign
// folder trees. It runs in a process group of its own, so that the end of the program's session
// (the terminal closed, or the program that led it gone) does not end a job it is still taking.
//
// The pipe takes the copy without blocking the program: a spooler that is not reading (a full
// pipe) is waited for in the program's one wait, which a signal ends, and so does a key typed
// meanwhile; it fails once it has taken no byte for kStallLimit of waiting (see PrinterStall).
class PrintSpooler {
 public:
  // Long enough for a spooler that waits on a slow print server or link before it reads on,
  // short enough that a run nobody watches ends with the printer's failure instead of a hang.
  static constexpr std::chrono::milliseconds kStallLimit{30000};

  explicit PrintSpooler(std::chrono::milliseconds stallLimit = kStallLimit) : stall_(stallLimit) {}
  ~PrintSpooler() { Close(); }
  PrintSpooler(const PrintSpooler&) = delete;
  PrintSpooler& operator=(const PrintSpooler&) = delete;

  // Await waits in the program's wait (not owned; nullptr: in poll() on the pipe alone, which
  // only a signal that comes during the very call ends).
  void WaitIn(InputWait* wait) { wait_ = wait; }
  // While a write waits, input on keys (the terminal, not owned; -1: none) ends the wait too,
  // once takeIn has taken it in (the keys pass the keyboard's watch there); takeIn returns false
  // when no more input can come from there.
  void WatchKeys(int keys, std::function<bool()> takeIn) {
    keys_ = keys;
    takeInKeys_ = std::move(takeIn);
  }

  // Writes what the pipe takes now. Failed when no spooler can be started or it stopped reading
  // (the pipe is broken; SIGPIPE must be ignored by the program); after a failure the next write
  // starts a new spooler. Full when the pipe takes no more now (Await, then write the rest).
  PrinterWrite Write(std::string_view bytes);
  // Waits until the pipe takes bytes again, a signal or a key comes, or the spooler has taken
  // nothing for the stall limit (Failed: the job is closed, as after any failure).
  PrinterWaitEnd Await();
  // How long the next wait may last before the spooler counts as stalled, in milliseconds.
  int WaitLeftMs() const { return stall_.LeftMs(); }
  // Ends the job: closes the pipe, from which the spooler reads the rest on its own. Never waits
  // for a spooler: one that has ended is reaped now, the others at a later Write or Close.
  void Close();

 private:
  bool Start();
  // Reaps every spooler started that has ended, without waiting.
  void ReapEnded() noexcept;

  OwnedFd pipe_;
  std::vector<pid_t> running_;  // started and not yet reaped
  PrinterStall stall_;
  InputWait* wait_ = nullptr;
  int keys_ = -1;
  std::function<bool()> takeInKeys_;
};

}  // namespace renfold::host::linux_host
