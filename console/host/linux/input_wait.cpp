/*
 * Waits in poll() on a descriptor together with a wake pipe, so that a byte written by Wake ends
 * the wait. The wake pipe sits first in each poll set, and a wait that finds it ready drains it
 * before returning; otherwise the leftover byte would end the next wait at once.
 */
#include "console/host/linux/input_wait.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

#include "console/host/linux/write_all.h"

namespace renfold::host::linux_host {

InputWait::InputWait() {
  std::array<int, 2> fds{};
  // Non-blocking at both ends: Drain reads until the pipe is empty and would otherwise hang there,
  // and Wake must not block in a handler.
  if (::pipe2(fds.data(), O_NONBLOCK | O_CLOEXEC) != 0) {
    throw std::system_error(errno, std::generic_category(), "wake pipe");
  }
  wakeRead_ = OwnedFd(fds[0]);
  wakeWrite_ = OwnedFd(fds[1]);
}

InputWait::~InputWait() = default;

void InputWait::Wake(int wakeFd) noexcept {
  // The interrupted code may be about to read errno, which the write can change.
  const int savedErrno = errno;
  // A full pipe already holds a wake-up; nothing else can go wrong that a handler could mend.
  WriteAll(wakeFd, "\x01", WhenFull::GiveUp);
  errno = savedErrno;
}

InputWait::Outcome InputWait::Wait(int source, int timeoutMs) {
  std::array<pollfd, 2> fds{{{wakeRead_.Get(), POLLIN, 0}, {source, POLLIN, 0}}};
  const nfds_t count = source >= 0 ? 2 : 1;
  const int ready = ::poll(fds.data(), count, timeoutMs);
  if (ready < 0) return {0, errno == EINTR};  // a handler's wake byte ends the next wait too
  Outcome outcome;
  if (fds[0].revents != 0) {
    Drain();
    outcome.woken = true;
  }
  // May hold POLLHUP or POLLERR as well, which poll reports unasked.
  if (count == 2) outcome.revents = fds[1].revents;
  return outcome;
}

InputWait::WriteOutcome InputWait::WaitToWrite(int sink, int other, int timeoutMs) {
  std::array<pollfd, 3> fds{{{wakeRead_.Get(), POLLIN, 0}, {sink, POLLOUT, 0}, {other, POLLIN, 0}}};
  const nfds_t count = other >= 0 ? 3 : 2;
  const int ready = ::poll(fds.data(), count, timeoutMs);
  if (ready < 0) return {0, errno == EINTR, false};
  WriteOutcome outcome;
  if (fds[0].revents != 0) {
    Drain();
    outcome.woken = true;
  }
  outcome.sinkEvents = fds[1].revents;
  outcome.otherReady = count == 3 && fds[2].revents != 0;
  return outcome;
}

short InputWait::Look(int source) {
  pollfd now{source, POLLIN, 0};
  return ::poll(&now, 1, 0) > 0 ? now.revents : 0;
}

void InputWait::Drain() {
  std::array<char, 64> buffer{};
  for (;;) {
    const ssize_t got = ::read(wakeRead_.Get(), buffer.data(), buffer.size());
    // Signals can pile up: 100 bytes take reads of 64 and 36, and the next one finds the pipe
    // empty and ends the loop.
    if (got > 0) continue;
    if (got < 0 && errno == EINTR) continue;
    return;
  }
}

}  // namespace renfold::host::linux_host
