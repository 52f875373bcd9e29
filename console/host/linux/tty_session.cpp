#include "console/host/linux/tty_session.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace renfold::host::linux_host {
namespace {

int OpenControllingTerminal(int access) {
  int fd = -1;
  do {
    fd = ::open("/dev/tty", access | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The device number of the controlling terminal: a descriptor opened as /dev/tty would name
// /dev/tty itself in fstat, TIOCGDEV names the real device (in the kernel's 32-bit form).
std::optional<dev_t> DeviceOf(int terminal) {
  unsigned int device = 0;
  if (::ioctl(terminal, TIOCGDEV, &device) != 0) return std::nullopt;
  const unsigned int major = (device >> 8) & 0xFFFu;
  const unsigned int minor = (device & 0xFFu) | ((device >> 12) & 0xFFF00u);
  return ::makedev(major, minor);
}

std::optional<dev_t> ControllingTerminalDevice() {
  const OwnedFd tty(OpenControllingTerminal(O_RDONLY | O_NONBLOCK));
  if (!tty.Valid()) return std::nullopt;
  unsigned int device = 0;
  if (::ioctl(tty.Get(), TIOCGDEV, &device) != 0) return std::nullopt;
  const unsigned int major = (device >> 8) & 0xFFFu;
  const unsigned int minor = (device & 0xFFu) | ((device >> 12) & 0xFFF00u);
  return ::makedev(major, minor);
}

}  // namespace

TtySession::TtySession() : TtySession(OpenControllingTerminal(O_RDWR)) {}

TtySession::TtySession(int adoptedFd) : fd_(adoptedFd) {}

TtySession::~TtySession() {
  RestoreMode();
}

bool TtySession::EnterRawMode() {
  if (Headless() || ::tcgetattr(fd(), &saved_) != 0) return false;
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

// The C library's tcsetattr reads the mode before and after setting it (three calls); on Linux
// the C library's termios begins with the kernel's, so the mode is set with one call.
void TtySession::ApplyMode(const termios& mode) const noexcept {
#if defined(__linux__) && (defined(__x86_64__) || defined(__i386__) || defined(__aarch64__))
  static_assert(offsetof(termios, c_cc) == 17 && sizeof(termios) >= 36);
  while (::ioctl(fd(), TCSETS, &mode) != 0 && errno == EINTR) {
  }
#else
  while (::tcsetattr(fd(), TCSANOW, &mode) != 0 && errno == EINTR) {
  }
#endif
}

std::optional<ScreenSize> TtySession::Size() const {
  winsize size{};
  if (Headless() || ::ioctl(fd(), TIOCGWINSZ, &size) != 0) return std::nullopt;
  if (size.ws_col == 0 || size.ws_row == 0) return std::nullopt;
  return ScreenSize{size.ws_col, size.ws_row};
}

bool TtySession::IsThisTerminal(int fd) const {
  if (Headless()) return false;  // no controlling terminal: no descriptor is it
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) return false;
  // A descriptor opened as /dev/tty is the controlling terminal by its very name.
  if (info.st_rdev == ::makedev(5, 0)) return true;
  if (!deviceAsked_) {
    device_ = DeviceOf(this->fd());
    deviceAsked_ = true;
  }
  // The other side of a pseudo-terminal (its master) is a different device and so not ours.
  if (device_) return info.st_rdev == *device_;
  return ::isatty(fd) == 1 && ::tcgetsid(fd) == ::tcgetsid(this->fd());
}

bool IsControllingTerminal(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode) || ::isatty(fd) != 1) return false;
  // A descriptor opened as /dev/tty is the controlling terminal by its very name.
  if (info.st_rdev == ::makedev(5, 0)) return true;
  // The other side of a pseudo-terminal (its master) is a different device and so not ours.
  const std::optional<dev_t> terminal = ControllingTerminalDevice();
  if (terminal) return info.st_rdev == *terminal;
  // Without TIOCGDEV: only the controlling terminal tells our session.
  return ::tcgetsid(fd) == ::getsid(0);
}

}  // namespace renfold::host::linux_host
