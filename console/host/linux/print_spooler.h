#pragma once

#include <sys/types.h>

#include <string_view>

#include "console/host/linux/owned_fd.h"

namespace renfold::host::linux_host {

// The printer: the system's print spooler (lp, else lpr), started at the first byte written and
// fed through a pipe until Close. Its own output goes to /dev/null.
class PrintSpooler {
 public:
  PrintSpooler() = default;
  ~PrintSpooler() { Close(); }
  PrintSpooler(const PrintSpooler&) = delete;
  PrintSpooler& operator=(const PrintSpooler&) = delete;

  // False when no spooler can be started or it stopped reading (the pipe is broken; SIGPIPE
  // must be ignored by the program). After a failure the next write starts a new spooler.
  bool Write(std::string_view bytes);
  // Ends the job: closes the pipe and waits for the spooler.
  void Close();

 private:
  bool Start();

  OwnedFd pipe_;
  pid_t child_ = -1;
};

}  // namespace renfold::host::linux_host
