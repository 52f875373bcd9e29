#include "console/host/linux/linux_console.h"

#include <linux/kd.h>
#include <linux/vt.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace renfold::host::linux_host {
namespace {

// Values beyond the three lights hand the lights back to the lock flags.
constexpr unsigned long kLightsFollowFlags = 0xFF;
constexpr std::uint8_t kLightBits = LED_SCR | LED_NUM | LED_CAP;

static_assert(LED_SCR == 1 && LED_NUM == 2 && LED_CAP == 4, "terminal::LightBits");

int Request(int fd, unsigned long request, unsigned long argument) noexcept {
  int result = 0;
  do {
    result = ::ioctl(fd, request, argument);
  } while (result != 0 && errno == EINTR);
  return result;
}

}  // namespace

bool IsLinuxConsole(int fd) {
  if (fd < 0) return false;
  char type = 0;
  vt_stat state{};
  return ::ioctl(fd, KDGKBTYPE, &type) == 0 && ::ioctl(fd, VT_GETSTATE, &state) == 0;
}

bool NamesLinuxConsole(const char* term) {
  if (term == nullptr) return false;
  const std::string_view name(term);
  return name == "linux" || name.starts_with("linux-");
}

bool TerminalIsLinuxConsole(int fd) {
  return IsLinuxConsole(fd) || NamesLinuxConsole(std::getenv("TERM"));
}

bool ConsoleKeyboardMode::Take(int fd) {
  int mode = 0;
  unsigned char flags = 0;
  unsigned char lights = 0;
  if (fd < 0 || ::ioctl(fd, KDGKBMODE, &mode) != 0 || ::ioctl(fd, KDGKBLED, &flags) != 0) {
    return false;
  }
  if (::ioctl(fd, KDGETLED, &lights) != 0) lights = flags & kLightBits;
  fd_ = fd;
  savedMode_ = mode;
  savedFlags_ = flags;
  savedLights_ = lights;
  if (Request(fd, KDSKBMODE, K_MEDIUMRAW) != 0) return false;
  lights_.store(static_cast<std::uint8_t>(flags & kLightBits));
  taken_.store(true);
  Request(fd_, KDSETLED, lights_.load());
  return true;
}

void ConsoleKeyboardMode::ShowLights(std::uint8_t bits) noexcept {
  lights_.store(static_cast<std::uint8_t>(bits & kLightBits));
  if (taken_.load()) Request(fd_, KDSETLED, lights_.load());
}

void ConsoleKeyboardMode::GiveBack() noexcept {
  if (taken_.exchange(false)) PutBack();
}

void ConsoleKeyboardMode::Suspend() noexcept {
  if (taken_.load()) PutBack();
}

void ConsoleKeyboardMode::Resume() noexcept {
  if (!taken_.load()) return;
  Request(fd_, KDSKBMODE, K_MEDIUMRAW);
  Request(fd_, KDSETLED, lights_.load());
}

void ConsoleKeyboardMode::PutBack() const noexcept {
  Request(fd_, KDSKBMODE, static_cast<unsigned long>(savedMode_));
  // Keycodes not read yet (the release of the key that ended the program) would reach the shell
  // as characters.
  Request(fd_, TCFLSH, TCIFLUSH);
  Request(fd_, KDSKBLED, savedFlags_);
  // Lights that showed the flags follow them again; lights set to something else are set back.
  const bool followed = savedLights_ == (savedFlags_ & kLightBits);
  Request(fd_, KDSETLED, followed ? kLightsFollowFlags : savedLights_);
}

bool ShowConsole(int fd, const terminal::ConsoleSwitch& request) {
  vt_stat state{};
  if (::ioctl(fd, VT_GETSTATE, &state) != 0) return false;
  const auto target = terminal::SwitchTarget(request, state.v_state, state.v_active);
  if (!target) return false;
  return Request(fd, VT_ACTIVATE, static_cast<unsigned long>(*target)) == 0;
}

}  // namespace renfold::host::linux_host
