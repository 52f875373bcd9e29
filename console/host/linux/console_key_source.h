#pragma once

#include <string_view>
#include <vector>

#include "console/host/linux/linux_console.h"
#include "console/host/pc_key.h"
#include "console/host/terminal/console_key_translator.h"
#include "console/host/terminal/keymap.h"
#include "console/host/terminal/medium_raw_parser.h"

namespace renfold::host::linux_host {

// The keys of a Linux console in medium-raw keyboard mode: the bytes read from it become the PC's
// key events; the lock keys change the lights and the keymap's console keys switch consoles.
class ConsoleKeySource {
 public:
  // mode: taken already, not owned.
  ConsoleKeySource(int fd, ConsoleKeyboardMode& mode, terminal::Keymap keymap);

  void Feed(std::string_view bytes, std::vector<KeyEvent>& out);

 private:
  void LetGoOfModifiersReleasedElsewhere(std::string_view bytes);

  int fd_;
  ConsoleKeyboardMode& mode_;
  terminal::MediumRawParser parser_;
  terminal::ConsoleKeyTranslator translator_;
};

}  // namespace renfold::host::linux_host
