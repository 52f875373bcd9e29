#include "console/host/linux/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace renfold::host::linux_host {
namespace {

// Blocks until the descriptor can take bytes; false when even the wait fails.
bool AwaitWritable(int fd) noexcept {
  for (;;) {
    pollfd wait{fd, POLLOUT, 0};
    if (::poll(&wait, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes, WhenFull whenFull) noexcept {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written == 0) return false;  // no progress: retrying would spin
    if (errno == EINTR) continue;
    if (errno != EAGAIN || whenFull == WhenFull::GiveUp || !AwaitWritable(fd)) return false;
  }
  return true;
}

}  // namespace renfold::host::linux_host
