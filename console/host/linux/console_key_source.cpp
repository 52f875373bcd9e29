#include "console/host/linux/console_key_source.h"

#include <linux/tiocl.h>
#include <sys/ioctl.h>

#include <utility>

namespace renfold::host::linux_host {

ConsoleKeySource::ConsoleKeySource(int fd, ConsoleKeyboardMode& mode, terminal::Keymap keymap)
    : fd_(fd), mode_(mode), translator_(std::move(keymap), mode.StartLocks()) {}

void ConsoleKeySource::Feed(std::string_view bytes, std::vector<KeyEvent>& out) {
  if (translator_.ModifierHeld()) LetGoOfModifiersReleasedElsewhere(bytes);
  for (const char byte : bytes) {
    const auto key = parser_.Feed(static_cast<std::uint8_t>(byte));
    if (!key) continue;
    const terminal::ConsoleKeyEffects effects = translator_.Translate(*key, out);
    if (effects.locksChanged) mode_.ShowLights(terminal::LightBits(translator_.Locks()));
    // The releases of the keys held for the switch go to the console shown.
    if (effects.consoleSwitch && ShowConsole(fd_, *effects.consoleSwitch)) {
      translator_.ForgetHeldKeys();
    }
  }
}

// Another program may have shown another console while a modifier key was held (VT_ACTIVATE):
// its release went there. The console's own shift state, which counts the keys of every
// console, tells, before the keys that come back are translated. That state runs ahead of what
// was read: it is believed only when the bytes just read release no modifier held and nothing is
// left to read (asked after the state, so that a release coming in between is seen).
void ConsoleKeySource::LetGoOfModifiersReleasedElsewhere(std::string_view bytes) {
  constexpr std::uint8_t kReleaseBit = 0x80;
  for (const char byte : bytes) {
    const auto code = static_cast<std::uint8_t>(byte);
    if ((code & kReleaseBit) != 0 && translator_.HoldsModifierKey(code & ~kReleaseBit)) return;
  }
  char request[1] = {TIOCL_GETSHIFTSTATE};
  if (::ioctl(fd_, TIOCLINUX, request) != 0) return;
  int unread = 0;
  if (::ioctl(fd_, FIONREAD, &unread) != 0 || unread != 0) return;
  translator_.KeepOnlyModifiersHeld(static_cast<std::uint8_t>(request[0]));
}

}  // namespace renfold::host::linux_host
