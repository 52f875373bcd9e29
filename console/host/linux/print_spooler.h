#pragma once

#include <sys/types.h>

#include <string_view>
#include <vector>

#include "console/host/linux/owned_fd.h"

namespace renfold::host::linux_host {

// The printer: the system's print spooler (lp, else lpr), started at the first byte written and
// fed through a pipe until Close. Its own output goes to /dev/null.
//
// The spooler is looked for in the absolute folders of PATH only: an empty or relative entry
// names a folder of wherever the program was started, and the program is run inside foreign
// folder trees. It runs in a process group of its own, so that the end of the program's session
// (the terminal closed, or the program that led it gone) does not end a job it is still taking.
class PrintSpooler {
 public:
  PrintSpooler() = default;
  ~PrintSpooler() { Close(); }
  PrintSpooler(const PrintSpooler&) = delete;
  PrintSpooler& operator=(const PrintSpooler&) = delete;

  // False when no spooler can be started or it stopped reading (the pipe is broken; SIGPIPE
  // must be ignored by the program). After a failure the next write starts a new spooler.
  bool Write(std::string_view bytes);
  // Ends the job: closes the pipe, from which the spooler reads the rest on its own. Never waits
  // for a spooler: one that has ended is reaped now, the others at a later Write or Close.
  void Close();

 private:
  bool Start();
  // Reaps every spooler started that has ended, without waiting.
  void ReapEnded() noexcept;

  OwnedFd pipe_;
  std::vector<pid_t> running_;  // started and not yet reaped
};

}  // namespace renfold::host::linux_host
