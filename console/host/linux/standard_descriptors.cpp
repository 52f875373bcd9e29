#include "console/host/linux/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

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
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (IsClosed(fd) && !Fill(fd)) return false;
  }
  return true;
}

}  // namespace renfold::host::linux_host
