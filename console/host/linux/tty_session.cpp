#include "console/host/linux/tty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace renfold::host::linux_host {
namespace {

// Flags 1|2|8|16 of the kitty keyboard protocol: disambiguated escape codes, event types (press,
// repeat, release), every key as an escape code (the modifier keys too), the associated text.
constexpr std::string_view kPushKeyEventReports = "\x1b[>27u";
constexpr std::string_view kPopKeyEventReports = "\x1b[<u";
constexpr std::string_view kAttributesQuery = "\x1b[c";
constexpr int kAnswerWaitMs = 200;  // as long as the start waits for the terminal's answers

// Finds the answer to the primary device attributes query (CSI ? ... c) in bytes read piece by
// piece.
class AttributesAnswerScan {
 public:
  bool Found(char byte) noexcept {
    switch (seen_) {
      case 0:
        seen_ = byte == '\x1b' ? 1 : 0;
        return false;
      case 1:
        seen_ = byte == '[' ? 2 : (byte == '\x1b' ? 1 : 0);
        return false;
      case 2:
        seen_ = byte == '?' ? 3 : (byte == '\x1b' ? 1 : 0);
        return false;
      default:
        if ((byte >= '0' && byte <= '9') || byte == ';') return false;
        seen_ = byte == '\x1b' ? 1 : 0;
        return byte == 'c';
    }
  }

 private:
  int seen_ = 0;
};

int MillisecondsSince(const timespec& start) noexcept {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int>((now.tv_sec - start.tv_sec) * 1000 +
                          (now.tv_nsec - start.tv_nsec) / 1'000'000);
}

// Key reports that the terminal sent before it took the pop (the release of the key that ended
// the program, when press and release came close together) would reach the shell as text. The
// terminal answers in order: what comes before the answer to a query written after the pop is
// dropped. At most kAnswerWaitMs.
void DropInputBeforePopTaken(int fd) noexcept {
  if (!WriteAll(fd, kAttributesQuery)) return;
  timespec start{};
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  AttributesAnswerScan scan;
  for (;;) {
    const int left = kAnswerWaitMs - MillisecondsSince(start);
    pollfd input{fd, POLLIN, 0};
    if (left <= 0 || ::poll(&input, 1, left) <= 0 || (input.revents & POLLIN) == 0) return;
    char buffer[64];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) return;
    for (ssize_t i = 0; i < got; ++i) {
      if (scan.Found(buffer[i])) return;
    }
  }
}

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
  // Measured before the switch: in line mode only complete lines count, and only those hold
  // the line feeds that Enter became.
  int queued = 0;
  if (::ioctl(fd(), FIONREAD, &queued) == 0 && queued > 0) {
    queuedAtRawMode_ = static_cast<std::size_t>(queued);
  }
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
  if (ConsoleKeyboardMode* keyboard = consoleKeyboard_.exchange(nullptr)) keyboard->GiveBack();
  if (keyEventReports_.exchange(false)) {
    PopKeyEventReports();
    if (rawWanted_.load()) DropInputBeforePopTaken(fd());
  }
  if (rawWanted_.exchange(false)) ApplyMode(saved_);
}

void TtySession::SuspendRawMode() noexcept {
  if (ConsoleKeyboardMode* keyboard = consoleKeyboard_.load()) keyboard->Suspend();
  if (keyEventReports_.load()) PopKeyEventReports();
  if (rawWanted_.load()) ApplyMode(saved_);
}

bool TtySession::ReenterRawMode() noexcept {
  if (!rawWanted_.load()) return false;
  ApplyMode(raw_);
  if (ConsoleKeyboardMode* keyboard = consoleKeyboard_.load()) keyboard->Resume();
  if (keyEventReports_.load()) WriteAll(fd(), kPushKeyEventReports);
  return true;
}

void TtySession::PushKeyEventReports() noexcept {
  if (Headless() || !rawWanted_.load()) return;
  // No handler may run between the write and the mark: it would pop flags not yet pushed (and a
  // stop would push them twice) or leave pushed flags unmarked.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  WriteAll(fd(), kPushKeyEventReports);
  keyEventReports_.store(true);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void TtySession::PopKeyEventReports() const noexcept {
  WriteAll(fd(), kPopKeyEventReports);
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
