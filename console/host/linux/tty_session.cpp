#include "console/host/linux/tty_session.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace renfold::host {
namespace {

int OpenControllingTerminal(int access) {
  int fd = -1;
  do {
    fd = ::open("/dev/tty", access | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Closes a descriptor at the end of a scope.
class ScopedFd {
 public:
  explicit ScopedFd(int fd) : fd_(fd) {}
  ~ScopedFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The terminal device behind a descriptor. A descriptor opened through /dev/tty stands for the
// real device, which TIOCGDEV names; st_rdev would only name /dev/tty itself.
std::optional<dev_t> TerminalDevice(int fd) {
  unsigned int device = 0;
  if (::ioctl(fd, TIOCGDEV, &device) == 0) return static_cast<dev_t>(device);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) return std::nullopt;
  return info.st_rdev;
}

}  // namespace

TtySession::TtySession() : TtySession(OpenControllingTerminal(O_RDWR)) {}

TtySession::TtySession(int adoptedFd) : fd_(adoptedFd) {}

TtySession::~TtySession() {
  RestoreMode();
  if (fd_ >= 0) ::close(fd_);
}

bool TtySession::EnterRawMode() {
  if (fd_ < 0 || ::tcgetattr(fd_, &saved_) != 0) return false;
  raw_ = saved_;
  raw_.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  raw_.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
  raw_.c_cc[VMIN] = 1;
  raw_.c_cc[VTIME] = 0;
  rawWanted_.store(true);
  ApplyMode(raw_);
  return true;
}

void TtySession::RestoreMode() noexcept {
  if (rawWanted_.exchange(false)) ApplyMode(saved_);
}

void TtySession::SuspendRawMode() noexcept {
  if (rawWanted_.load()) ApplyMode(saved_);
}

bool TtySession::ReenterRawMode() noexcept {
  if (!rawWanted_.load()) return false;
  ApplyMode(raw_);
  return true;
}

void TtySession::ApplyMode(const termios& mode) const noexcept {
  while (::tcsetattr(fd_, TCSANOW, &mode) != 0 && errno == EINTR) {
  }
}

std::optional<ScreenSize> TtySession::Size() const {
  winsize size{};
  if (fd_ < 0 || ::ioctl(fd_, TIOCGWINSZ, &size) != 0) return std::nullopt;
  if (size.ws_col == 0 || size.ws_row == 0) return std::nullopt;
  return ScreenSize{size.ws_col, size.ws_row};
}

bool IsControllingTerminal(int fd) {
  if (::isatty(fd) != 1) return false;
  const ScopedFd tty(OpenControllingTerminal(O_RDONLY));
  if (tty.get() < 0) return false;
  const std::optional<dev_t> device = TerminalDevice(fd);
  return device && device == TerminalDevice(tty.get());
}

bool WriteAll(int fd, std::string_view bytes) noexcept {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace renfold::host
