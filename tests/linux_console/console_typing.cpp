// What the console itself makes of typed keys and of its keyboard state: the bytes its own
// translation delivers (the reference for the program's keymap translation), the bytes waiting
// unread, its shift state, and switching consoles and lock flags as another program would.
#include <linux/kd.h>
#include <linux/tiocl.h>
#include <linux/vt.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "probe_commands.h"
#include "probe_fd.h"
#include "probe_hex.h"

namespace renfold::probe {
namespace {

int Fail(const char* what) {
  std::fprintf(stderr, "console_probe: %s: %s\n", what, std::strerror(errno));
  return 1;
}

long MonotonicMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000 + now.tv_nsec / 1'000'000;
}

// Reads what the console's own translation gives, with its echo and line editing off, until a
// carriage return (the Enter that ends the typing) or the time is up.
std::string ReadTyped(int tty, long ms) {
  std::string typed;
  const long deadline = MonotonicMs() + ms;
  while (typed.find('\r') == std::string::npos) {
    const long left = deadline - MonotonicMs();
    if (left <= 0) break;
    pollfd wait{tty, POLLIN, 0};
    if (::poll(&wait, 1, static_cast<int>(left)) <= 0) continue;
    char chunk[256];
    const ssize_t got = ::read(tty, chunk, sizeof chunk);
    if (got <= 0) break;
    typed.append(chunk, static_cast<std::size_t>(got));
  }
  return typed;
}

}  // namespace

// record TTY READYFILE MS: prints in hex what was typed, the carriage return included.
int RecordTyping(const std::vector<std::string>& args) {
  if (args.size() != 3) return 2;
  const ProbeFd tty(args[0], O_RDWR | O_NOCTTY);
  if (!tty.IsOpen()) return Fail("open");
  termios saved{};
  if (::tcgetattr(tty.Get(), &saved) != 0) return Fail("tcgetattr");
  termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(tty.Get(), TCSAFLUSH, &raw) != 0) return Fail("tcsetattr");
  { const ProbeFd ready(args[1], O_WRONLY | O_CREAT | O_TRUNC); }
  const std::string typed = ReadTyped(tty.Get(), std::stol(args[2]));
  ::tcsetattr(tty.Get(), TCSANOW, &saved);
  std::printf("%s\n", ToHex(typed).c_str());
  return typed.find('\r') == std::string::npos ? 1 : 0;
}

// queued TTY: how many bytes wait unread on the console (FIONREAD).
int PrintQueued(const std::vector<std::string>& args) {
  if (args.size() != 1) return 2;
  const ProbeFd tty(args[0], O_RDONLY | O_NOCTTY);
  if (!tty.IsOpen()) return Fail("open");
  int queued = 0;
  if (::ioctl(tty.Get(), FIONREAD, &queued) != 0) return Fail("FIONREAD");
  std::printf("%d\n", queued);
  return 0;
}

// shiftstate TTY: the console's shift state (the modifier bits it counts as held).
int PrintShiftState(const std::vector<std::string>& args) {
  if (args.size() != 1) return 2;
  const ProbeFd tty(args[0], O_RDONLY | O_NOCTTY);
  if (!tty.IsOpen()) return Fail("open");
  char request[1] = {TIOCL_GETSHIFTSTATE};
  if (::ioctl(tty.Get(), TIOCLINUX, request) != 0) return Fail("TIOCLINUX");
  std::printf("%d\n", request[0]);
  return 0;
}

// activate TTY N: shows console N, as chvt does, and waits until it is shown.
int ActivateConsole(const std::vector<std::string>& args) {
  if (args.size() != 2) return 2;
  const ProbeFd tty(args[0], O_RDONLY | O_NOCTTY);
  if (!tty.IsOpen()) return Fail("open");
  const int number = std::stoi(args[1]);
  if (::ioctl(tty.Get(), VT_ACTIVATE, number) != 0) return Fail("VT_ACTIVATE");
  if (::ioctl(tty.Get(), VT_WAITACTIVE, number) != 0) return Fail("VT_WAITACTIVE");
  return 0;
}

// setflags TTY FLAGS: the console's lock flags (KDSKBLED: Scroll 1, Num 2, Caps 4).
int SetLockFlags(const std::vector<std::string>& args) {
  if (args.size() != 2) return 2;
  const ProbeFd tty(args[0], O_RDONLY | O_NOCTTY);
  if (!tty.IsOpen()) return Fail("open");
  if (::ioctl(tty.Get(), KDSKBLED, std::stoi(args[1])) != 0) return Fail("KDSKBLED");
  return 0;
}

}  // namespace renfold::probe
