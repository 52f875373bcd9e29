#include "console/host/linux/linux_console.h"

#include <linux/kd.h>
#include <linux/vt.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace renfold::host::linux_host {
namespace {

// Values beyond the three lights hand the lights back to the lock flags.
constexpr int kLightsFollowFlags = 0xFF;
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

LinuxConsoleKind LinuxConsoleKindOf(int fd) {
  if (IsLinuxConsole(fd)) return LinuxConsoleKind::Own;
  return NamesLinuxConsole(std::getenv("TERM")) ? LinuxConsoleKind::Named : LinuxConsoleKind::None;
}

bool ConsoleKeyboardMode::Prepare(TerminalModes& modes) {
  const int fd = modes.Terminal();
  int mode = 0;
  unsigned char flags = 0;
  unsigned char lights = 0;
  if (fd < 0 || ::ioctl(fd, KDGKBMODE, &mode) != 0 || ::ioctl(fd, KDGKBLED, &flags) != 0) {
    return false;
  }
  if (mode != K_XLATE && mode != K_UNICODE) return false;
  if (::ioctl(fd, KDGETLED, &lights) != 0) lights = flags & kLightBits;
  modes_ = &modes;
  savedMode_ = mode;
  savedFlags_ = flags;
  savedLights_ = lights;
  return true;
}

// Setting a keyboard mode drops what the console holds unread (the kernel flushes its input at
// every KDSKBMODE): also the keycodes not read when the mode is given back.
bool ConsoleKeyboardMode::ReadInUnicode() {
  if (modes_ == nullptr) return false;
  const int fd = modes_->Terminal();
  // Setting the mode it has tells whether the console lets the program set it, changing nothing.
  if (Request(fd, KDSKBMODE, static_cast<unsigned long>(savedMode_)) != 0) return false;
  mode_ = modes_->TakeIoctl(KDSKBMODE, K_UNICODE, savedMode_);
  return mode_.has_value();
}

bool ConsoleKeyboardMode::Take() {
  if (modes_ == nullptr || !mode_) return false;
  const int fd = modes_->Terminal();
  modes_->SetIoctl(*mode_, K_MEDIUMRAW, savedMode_);
  if (Request(fd, KDSKBMODE, K_MEDIUMRAW) != 0) {
    modes_->SetIoctl(*mode_, K_UNICODE, savedMode_);
    return false;
  }
  modes_->TakeIoctl(KDSKBLED, savedFlags_, savedFlags_);
  // Lights that showed the flags follow them again; lights set to something else are set back.
  const bool followed = savedLights_ == (savedFlags_ & kLightBits);
  lightsUndo_ = followed ? kLightsFollowFlags : savedLights_;
  lights_ = modes_->TakeIoctl(KDSETLED, savedFlags_ & kLightBits, lightsUndo_);
  return true;
}

void ConsoleKeyboardMode::ShowLights(std::uint8_t bits) noexcept {
  if (modes_ == nullptr || !lights_) return;
  const int shown = bits & kLightBits;
  modes_->SetIoctl(*lights_, shown, lightsUndo_);
  if (modes_->Taken()) Request(modes_->Terminal(), KDSETLED, static_cast<unsigned long>(shown));
}

bool ShowConsole(int fd, const terminal::ConsoleSwitch& request) {
  vt_stat state{};
  if (::ioctl(fd, VT_GETSTATE, &state) != 0) return false;
  const auto target = terminal::SwitchTarget(request, state.v_state, state.v_active);
  if (!target) return false;
  return Request(fd, VT_ACTIVATE, static_cast<unsigned long>(*target)) == 0;
}

}  // namespace renfold::host::linux_host
