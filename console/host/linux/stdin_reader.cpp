#include "console/host/linux/stdin_reader.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace renfold::host::linux_host {
namespace {

constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;

}  // namespace

bool StdinReader::IsRegularFile() {
  if (!regular_) {
    struct stat info {};
    regular_ = ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
  }
  return *regular_;
}

// Waits until the input is ready; false when a signal came first. A regular file is always ready.
bool StdinReader::AwaitInput() {
  if (IsRegularFile()) return true;
  if (wait_ == nullptr) {
    pollfd ready{fd_, POLLIN, 0};
    ::poll(&ready, 1, -1);
    return true;
  }
  for (;;) {
    const InputWait::Outcome outcome = wait_->Wait(fd_, -1);
    if (outcome.woken) return false;
    if (outcome.revents != 0) return true;
  }
}

std::optional<long> StdinReader::Fill(std::size_t want) {
  // A pipe or a device waits in the program's wait, where a signal can end it; a descriptor left
  // non-blocking by someone else waits there too.
  if (!IsRegularFile() && !AwaitInput()) return std::nullopt;
  for (;;) {
    const ssize_t got = ::read(fd_, block_.data(), want);
    if (got >= 0) {
      size_ = static_cast<std::size_t>(got);
      at_ = 0;
      return static_cast<long>(got);
    }
    if (errno == EAGAIN) {
      if (!AwaitInput()) return std::nullopt;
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

StdinByte StdinReader::Next() {
  if (at_ == size_) {
    const std::optional<long> filled = Fill(IsRegularFile() ? block_.size() : 1);
    if (!filled) return {std::nullopt, true};
    if (*filled <= 0) return {};
  }
  const std::uint8_t byte = block_[at_++];
  if (EndsLine(byte)) {
    TakeLineFeedOfCrLf();
    GiveBackUnread();
  }
  return {byte};
}

// After a carriage return at the end of the block, the file's next byte is looked at: a line feed
// stays in the block (given out next, ending nothing), anything else goes back to the file.
void StdinReader::TakeLineFeedOfCrLf() {
  if (!afterCr_ || at_ != size_ || !IsRegularFile()) return;
  std::uint8_t next = 0;
  if (::read(fd_, &next, 1) != 1) return;
  if (next == kLineFeed) {
    block_[0] = next;
    at_ = 0;
    size_ = 1;
  } else {
    ::lseek(fd_, -1, SEEK_CUR);
  }
}

void StdinReader::GiveBackUnread() {
  // The line feed that completes a CR LF belongs to the line it ends.
  const bool keepLineFeed = afterCr_ && at_ < size_ && block_[at_] == kLineFeed;
  const std::size_t keep = at_ + (keepLineFeed ? 1 : 0);
  if (keep == size_) return;
  const auto unread = static_cast<off_t>(size_ - keep);
  // A file that cannot seek back keeps its bytes here, which are still given out in order.
  if (::lseek(fd_, -unread, SEEK_CUR) < 0) return;
  size_ = keep;
}

}  // namespace renfold::host::linux_host
