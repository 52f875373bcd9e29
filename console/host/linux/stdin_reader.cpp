#include "console/host/linux/stdin_reader.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace renfold::host::linux_host {
namespace {

constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;

// Waits until the descriptor is ready (a descriptor left non-blocking by someone else).
void AwaitReadable(int fd) {
  pollfd wait{fd, POLLIN, 0};
  ::poll(&wait, 1, -1);
}

}  // namespace

bool StdinReader::IsRegularFile() {
  if (!regular_) {
    struct stat info {};
    regular_ = ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
  }
  return *regular_;
}

long StdinReader::Fill(std::size_t want) {
  for (;;) {
    const ssize_t got = ::read(fd_, block_.data(), want);
    if (got >= 0) {
      size_ = static_cast<std::size_t>(got);
      at_ = 0;
      return static_cast<long>(got);
    }
    if (errno == EAGAIN) {
      AwaitReadable(fd_);
    } else if (errno != EINTR) {
      return -1;
    }
  }
}

// A carriage return ends a line; so does a line feed, unless it is the second half of a CR LF.
bool StdinReader::EndsLine(std::uint8_t byte) {
  const bool afterCr = afterCr_;
  afterCr_ = byte == kCarriageReturn;
  return byte == kCarriageReturn || (byte == kLineFeed && !afterCr);
}

std::optional<std::uint8_t> StdinReader::Next() {
  if (at_ == size_ && Fill(IsRegularFile() ? block_.size() : 1) <= 0) return std::nullopt;
  const std::uint8_t byte = block_[at_++];
  if (EndsLine(byte)) GiveBackUnread();
  return byte;
}

void StdinReader::GiveBackUnread() {
  if (at_ == size_) return;
  const auto unread = static_cast<off_t>(size_ - at_);
  // A file that cannot seek back keeps its bytes here, which are still given out in order.
  if (::lseek(fd_, -unread, SEEK_CUR) < 0) return;
  size_ = at_;
}

}  // namespace renfold::host::linux_host
