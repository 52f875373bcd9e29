// The least a start to the first prompt can cost: raw mode on the controlling terminal, the
// cursor position asked and its answer read, the first screen written in one piece (argv[1]),
// then one key waited for and the mode given back. A static program, run beside renfold.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (tty < 0) return 1;
  termios saved{};
  if (::tcgetattr(tty, &saved) != 0) return 1;
  termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(tty, TCSANOW, &raw);
  if (::write(tty, "\x1b[6n", 4) != 4) return 1;
  char answer[32];
  std::size_t got = 0;
  pollfd wait{tty, POLLIN, 0};
  while (got < sizeof answer && ::poll(&wait, 1, 200) == 1) {
    const ssize_t n = ::read(tty, answer + got, sizeof answer - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
    if (std::memchr(answer, 'R', got) != nullptr) break;
  }
  const std::size_t length = std::strlen(argv[1]);
  if (::write(tty, argv[1], length) != static_cast<ssize_t>(length)) return 1;
  char key = 0;
  [[maybe_unused]] const ssize_t n = ::read(tty, &key, 1);
  ::tcsetattr(tty, TCSANOW, &saved);
  return 0;
}
