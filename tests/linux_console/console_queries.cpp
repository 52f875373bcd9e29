// The console's keyboard mode, lights, keymap and active console, read and set by ioctl.
#include <linux/kd.h>
#include <linux/vt.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "probe_commands.h"
#include "probe_fd.h"

namespace renfold::probe {
namespace {

int Fail(const char* what) {
  std::fprintf(stderr, "console_probe: %s: %s\n", what, std::strerror(errno));
  return 1;
}

bool HasArgs(const std::vector<std::string>& args, std::size_t count) {
  if (args.size() == count) return true;
  std::fputs("console_probe: wrong number of arguments\n", stderr);
  return false;
}

}  // namespace

int PrintKeyboardMode(const std::vector<std::string>& args) {
  if (!HasArgs(args, 1)) return 2;
  const ProbeFd tty(args[0], O_RDONLY | O_NOCTTY);
  if (!tty.IsOpen()) return Fail("open");
  int mode = 0;
  if (::ioctl(tty.Get(), KDGKBMODE, &mode) != 0) return Fail("KDGKBMODE");
  std::printf("%d\n", mode);
  return 0;
}

int SetKeyboardMode(const std::vector<std::string>& args) {
  if (!HasArgs(args, 2)) return 2;
  const ProbeFd tty(args[0], O_RDONLY | O_NOCTTY);
  if (!tty.IsOpen()) return Fail("open");
  if (::ioctl(tty.Get(), KDSKBMODE, std::stoi(args[1])) != 0) return Fail("KDSKBMODE");
  return 0;
}

int PrintLights(const std::vector<std::string>& args) {
  if (!HasArgs(args, 1)) return 2;
  const ProbeFd tty(args[0], O_RDONLY | O_NOCTTY);
  if (!tty.IsOpen()) return Fail("open");
  char lights = 0;
  char flags = 0;
  if (::ioctl(tty.Get(), KDGETLED, &lights) != 0) return Fail("KDGETLED");
  if (::ioctl(tty.Get(), KDGKBLED, &flags) != 0) return Fail("KDGKBLED");
  std::printf("%d %d\n", lights, flags);
  return 0;
}

int SetKeymapEntry(const std::vector<std::string>& args) {
  if (!HasArgs(args, 4)) return 2;
  const ProbeFd tty(args[0], O_RDONLY | O_NOCTTY);
  if (!tty.IsOpen()) return Fail("open");
  kbentry entry{};
  entry.kb_table = static_cast<unsigned char>(std::stoi(args[1], nullptr, 0));
  entry.kb_index = static_cast<unsigned char>(std::stoi(args[2], nullptr, 0));
  entry.kb_value = static_cast<unsigned short>(std::stoi(args[3], nullptr, 0));
  if (::ioctl(tty.Get(), KDSKBENT, &entry) != 0) return Fail("KDSKBENT");
  return 0;
}

int PrintKeymapEntry(const std::vector<std::string>& args) {
  if (!HasArgs(args, 3)) return 2;
  const ProbeFd tty(args[0], O_RDONLY | O_NOCTTY);
  if (!tty.IsOpen()) return Fail("open");
  kbentry entry{};
  entry.kb_table = static_cast<unsigned char>(std::stoi(args[1], nullptr, 0));
  entry.kb_index = static_cast<unsigned char>(std::stoi(args[2], nullptr, 0));
  if (::ioctl(tty.Get(), KDGKBENT, &entry) != 0) return Fail("KDGKBENT");
  std::printf("%d\n", entry.kb_value);
  return 0;
}

int PrintActiveConsole(const std::vector<std::string>& args) {
  if (!HasArgs(args, 1)) return 2;
  const ProbeFd tty(args[0], O_RDONLY | O_NOCTTY);
  if (!tty.IsOpen()) return Fail("open");
  vt_stat state{};
  if (::ioctl(tty.Get(), VT_GETSTATE, &state) != 0) return Fail("VT_GETSTATE");
  std::printf("%d\n", state.v_active);
  return 0;
}

}  // namespace renfold::probe
