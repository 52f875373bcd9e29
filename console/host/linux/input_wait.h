#pragma once

#include "console/host/linux/owned_fd.h"

namespace renfold::host::linux_host {

// The one wait of the program: every blocking read (the terminal's keys, the Linux console's
// keycodes, a redirected standard input) and the printer copy's writes block here, in poll()
// over their descriptor and a wake pipe, so that a signal handler ends any of them by writing
// one byte to WakeFd() (Wake does that): the break key and a posted fault act at once, whatever
// the input or the printer is doing.
class InputWait {
 public:
  // Throws std::system_error when the wake pipe cannot be made.
  InputWait();
  InputWait(const InputWait&) = delete;
  InputWait& operator=(const InputWait&) = delete;
  ~InputWait();

  // The write end of the wake pipe (non-blocking).
  int WakeFd() const { return wakeWrite_.Get(); }
  // Writes the wake byte; safe in a signal handler, keeps errno.
  static void Wake(int wakeFd) noexcept;

  // How a wait ended: the source's poll events (0: not ready), and whether a signal came (the
  // wake pipe, drained now, or an interrupted poll). Neither: the time ran out.
  struct Outcome {
    short revents = 0;
    bool woken = false;
  };
  // Blocks until source (-1: none) is ready, a signal comes, or timeoutMs passes (-1: no limit;
  // 0: only looks).
  Outcome Wait(int source, int timeoutMs);

  // How a wait to write ended: the sink's poll events (0: it cannot take bytes yet), whether a
  // signal came, and whether the other source has input. None of them: the time ran out.
  struct WriteOutcome {
    short sinkEvents = 0;
    bool woken = false;
    bool otherReady = false;
  };
  // Blocks until sink can take bytes, a signal comes, other (-1: none) has input, or timeoutMs
  // passes (-1: no limit).
  WriteOutcome WaitToWrite(int sink, int other, int timeoutMs);
  // The source's poll events now, without waiting and without touching the wake pipe (whose
  // byte is left for the next wait); 0 when nothing is there.
  static short Look(int source);

 private:
  void Drain();

  OwnedFd wakeRead_;
  OwnedFd wakeWrite_;
};

}  // namespace renfold::host::linux_host
