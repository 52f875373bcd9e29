#include "console/host/linux/linux_dos.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "console/host/cp437.h"
#include "console/host/linux/owned_fd.h"

namespace renfold::host::linux_host {
namespace {

constexpr std::size_t kCommandTailLimit = 126;  // the 127th byte of the tail is its carriage return

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Waits until the descriptor is ready (a descriptor left non-blocking by someone else).
void AwaitReady(int fd, short events) {
  pollfd wait{fd, events, 0};
  ::poll(&wait, 1, -1);
}

// The device number of the terminal behind a descriptor opened as /dev/tty: fstat would name
// /dev/tty itself, TIOCGDEV names the real device (in the kernel's 32-bit form).
std::optional<dev_t> ControllingTerminalDevice() {
  OwnedFd tty(::open("/dev/tty", O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!tty.Valid()) return std::nullopt;
  unsigned int device = 0;
  if (::ioctl(tty.Get(), TIOCGDEV, &device) != 0) return std::nullopt;
  const unsigned int major = (device >> 8) & 0xFFFu;
  const unsigned int minor = (device & 0xFFu) | ((device >> 12) & 0xFFF00u);
  return ::makedev(major, minor);
}

}  // namespace

bool LocaleCodesetIsUtf8(const char* lcAll, const char* lcCtype, const char* lang) {
  for (const char* value : {lcAll, lcCtype, lang}) {
    if (value == nullptr || *value == '\0') continue;
    std::string_view name(value);
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return false;
    name = name.substr(dot + 1);
    name = name.substr(0, name.find('@'));
    std::string codeset;
    for (const char c : name) {
      if (c != '-') codeset.push_back(Lower(c));
    }
    return codeset == "utf8";
  }
  return false;
}

std::string MakeCommandTail(const std::vector<std::string>& arguments, bool utf8) {
  std::string joined;
  for (const auto& argument : arguments) {
    if (&argument != &arguments.front()) joined.push_back(' ');
    joined += argument;
  }
  std::string tail = utf8 ? Utf8ToCp437(joined) : joined;
  if (tail.size() > kCommandTailLimit) tail.resize(kCommandTailLimit);
  return tail;
}

bool IsControllingTerminalDevice(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode) || ::isatty(fd) != 1) return false;
  const std::optional<dev_t> terminal = ControllingTerminalDevice();
  if (terminal) return info.st_rdev == *terminal;
  // Without TIOCGDEV: only the controlling terminal tells our session.
  return ::tcgetsid(fd) == ::getsid(0);
}

LinuxDos::LinuxDos(int argc, const char* const* argv, std::function<void()> beforeExit)
    : LinuxDos(argc, argv, std::move(beforeExit), DosRename()) {}

LinuxDos::LinuxDos(int argc, const char* const* argv, std::function<void()> beforeExit,
                   DosRename rename)
    : beforeExit_(std::move(beforeExit)), rename_(std::move(rename)) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  commandTail_ = MakeCommandTail(
      arguments,
      LocaleCodesetIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG")));
}

bool LinuxDos::Write(int handle, std::string_view bytes) {
  if (handle == kPrinter) return printer_.Write(bytes);
  if (handle != kStdout) return false;
  while (!bytes.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (errno == EAGAIN) {
      AwaitReady(STDOUT_FILENO, POLLOUT);
    } else if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

std::optional<std::uint8_t> LinuxDos::ReadStdinByte() {
  for (;;) {
    unsigned char byte = 0;
    const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
    if (got == 1) return byte;
    if (got == 0) return std::nullopt;
    if (errno == EAGAIN) {
      AwaitReady(STDIN_FILENO, POLLIN);
    } else if (errno != EINTR) {
      return std::nullopt;  // a read error ends the input
    }
  }
}

void LinuxDos::PlainOutput(char character) {
  Write(kStdout, std::string_view(&character, 1));
}

void LinuxDos::Terminate(std::optional<int> status) {
  if (beforeExit_) beforeExit_();
  printer_.Close();
  ::_exit(status.value_or(0));
}

}  // namespace renfold::host::linux_host
