#include "console/host/linux/console_key_source.h"

#include <utility>

namespace renfold::host::linux_host {

ConsoleKeySource::ConsoleKeySource(int fd, ConsoleKeyboardMode& mode, terminal::Keymap keymap)
    : fd_(fd), mode_(mode), translator_(std::move(keymap), mode.StartLocks()) {}

void ConsoleKeySource::Feed(std::string_view bytes, std::vector<KeyEvent>& out) {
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

}  // namespace renfold::host::linux_host
