#include "console/host/linux/standard_descriptors.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace renfold::host::linux_host {
namespace {

bool IsClosed(int fd) noexcept {
  return ::fcntl(fd, F_GETFD) < 0 && errno == EBADF;
}

int OpenRetrying(const char* path) noexcept {
  int opened = -1;
  do {
    opened = ::open(path, O_RDWR | O_NOCTTY);
  } while (opened < 0 && errno == EINTR);
  return opened;
}

// Puts on the closed descriptor fd the controlling terminal, which then takes that side (the
// keyboard, the screen), or /dev/null when the process has no terminal.
bool Fill(int fd) noexcept {
  int opened = OpenRetrying("/dev/tty");
  if (opened < 0) opened = OpenRetrying("/dev/null");
  if (opened < 0) return false;
  if (opened == fd) return true;  // the lowest free descriptor, as the lower ones are open
  const bool moved = ::dup2(opened, fd) == fd;
  ::close(opened);
  return moved;
}

}  // namespace

bool OpenClosedStandardDescriptors() noexcept {
  // One poll tells the closed ones (POLLNVAL); filling one leaves the others as they were.
  std::array<pollfd, 3> standard{
      {{STDIN_FILENO, 0, 0}, {STDOUT_FILENO, 0, 0}, {STDERR_FILENO, 0, 0}}};
  const bool polled = ::poll(standard.data(), standard.size(), 0) >= 0;
  for (const pollfd& entry : standard) {
    const bool closed = polled ? (entry.revents & POLLNVAL) != 0 : IsClosed(entry.fd);
    if (closed && !Fill(entry.fd)) return false;
  }
  return true;
}

}  // namespace renfold::host::linux_host
