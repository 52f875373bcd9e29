#include "console/host/linux/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace renfold::host::linux_host {
namespace {

bool IsClosed(int fd) noexcept {
  return ::fcntl(fd, F_GETFD) < 0 && errno == EBADF;
}

// Puts /dev/null on the closed descriptor fd.
bool FillWithNull(int fd) noexcept {
  int opened = -1;
  do {
    opened = ::open("/dev/null", O_RDWR);
  } while (opened < 0 && errno == EINTR);
  if (opened < 0) return false;
  if (opened == fd) return true;  // the lowest free descriptor, as the lower ones are open
  const bool moved = ::dup2(opened, fd) == fd;
  ::close(opened);
  return moved;
}

}  // namespace

bool OpenClosedStandardDescriptors() noexcept {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (IsClosed(fd) && !FillWithNull(fd)) return false;
  }
  return true;
}

}  // namespace renfold::host::linux_host
