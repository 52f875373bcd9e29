#include "console/host/linux/tty_session.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>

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

// The name under /dev of a terminal device: the virtual consoles, the serial ports and the
// pseudo-terminals, as the kernel's device file system names them; empty for others.
std::string DevicePathOf(dev_t device) {
  const unsigned int major = ::major(device);
  const unsigned int minor = ::minor(device);
  constexpr unsigned int kConsoleMajor = 4;
  constexpr unsigned int kFirstSerialMinor = 64;
  constexpr unsigned int kPtyFirstMajor = 136;
  constexpr unsigned int kPtyLastMajor = 143;
  constexpr unsigned int kPtysPerMajor = 256;
  if (major == kConsoleMajor && minor >= 1 && minor < kFirstSerialMinor) {
    return "/dev/tty" + std::to_string(minor);
  }
  if (major == kConsoleMajor && minor >= kFirstSerialMinor) {
    return "/dev/ttyS" + std::to_string(minor - kFirstSerialMinor);
  }
  if (major >= kPtyFirstMajor && major <= kPtyLastMajor) {
    return "/dev/pts/" + std::to_string((major - kPtyFirstMajor) * kPtysPerMajor + minor);
  }
  return {};
}

std::optional<dev_t> ControllingTerminalDevice() {
  const OwnedFd tty(OpenControllingTerminal(O_RDONLY | O_NONBLOCK));
  if (!tty.Valid()) return std::nullopt;
  return DeviceOf(tty.Get());
}

}  // namespace

TtySession::TtySession() : TtySession(OpenControllingTerminal(O_RDWR)) {}

TtySession::TtySession(int adoptedFd) : fd_(adoptedFd), modes_(fd_.Get()) {}

TtySession::~TtySession() {
  modes_.GiveBack();
}

bool TtySession::EnterRawMode() {
  termios saved{};
  if (Headless() || ::tcgetattr(fd(), &saved) != 0) return false;
  // Measured before the switch: in line mode only complete lines count, and only those hold
  // the line feeds that Enter became.
  int queued = 0;
  if (::ioctl(fd(), FIONREAD, &queued) == 0 && queued > 0) {
    queuedAtRawMode_ = static_cast<std::size_t>(queued);
  }
  // Known from the standard handles' question, or asked now: the way back after a hang-up.
  if (!deviceAsked_) {
    device_ = DeviceOf(fd());
    deviceAsked_ = true;
  }
  if (device_) modes_.SetDevice(DevicePathOf(*device_), *device_);
  termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return modes_.TakeTermios(raw, saved).has_value();
}

bool TtySession::StandardHandlesRedirected() const {
  return !IsThisTerminal(STDIN_FILENO) && !IsThisTerminal(STDOUT_FILENO);
}

// Asking for the foreground process group is allowed from the background: it neither stops nor
// changes anything.
void TtySession::LetGoInBackgroundWhenRedirected() {
  if (Headless() || !StandardHandlesRedirected()) return;
  if (::tcgetpgrp(fd()) == ::getpgrp()) return;
  modes_.LetGoOfTerminal();
  fd_ = OwnedFd();
}

std::optional<ScreenSize> TtySession::Size() const {
  winsize size{};
  if (Headless() || ::ioctl(fd(), TIOCGWINSZ, &size) != 0) return std::nullopt;
  if (size.ws_col == 0 || size.ws_row == 0) return std::nullopt;
  return ScreenSize{size.ws_col, size.ws_row};
}

bool TtySession::IsThisTerminal(int fd) const {
  if (Headless()) return false;  // no controlling terminal: no descriptor is it
  if (fd < 0 || static_cast<std::size_t>(fd) >= standardIsThis_.size()) {
    return AskIsThisTerminal(fd);
  }
  std::optional<bool>& known = standardIsThis_[static_cast<std::size_t>(fd)];
  if (!known) known = AskIsThisTerminal(fd);
  return *known;
}

bool TtySession::AskIsThisTerminal(int fd) const {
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
