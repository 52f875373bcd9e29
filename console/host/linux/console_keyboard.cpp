#include "console/host/linux/console_keyboard.h"

#include <memory>
#include <utility>

#include "console/host/linux/console_keymap.h"

namespace renfold::host::linux_host {

void ConsoleKeyboard::Take(LinuxConsoleKind kind, TerminalModes& modes,
                           TerminalKeyboard& keyboard) {
  if (kind == LinuxConsoleKind::Own && mode_.Prepare(modes)) {
    // The console's answers and the keys typed so far come as bytes, not as keycodes: all of
    // them before the first switch of mode, which drops what is unread.
    keyboard.AwaitAnswers();
    keyboard.TakeInTypedBytes();
    if (mode_.ReadInUnicode()) {
      terminal::Keymap keymap = ReadConsoleKeymap(modes.Terminal());
      if (mode_.Take()) {
        keys_ = std::make_unique<ConsoleKeySource>(modes.Terminal(), mode_, std::move(keymap));
        keyboard.UseConsoleKeys(keys_.get());
        return;
      }
    }
  }
  if (kind != LinuxConsoleKind::None) keyboard.KnowLinuxConsole();
}

}  // namespace renfold::host::linux_host
