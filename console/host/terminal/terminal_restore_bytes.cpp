#include "console/host/terminal/terminal_restore_bytes.h"

#include <algorithm>

namespace renfold::host::terminal {

void TerminalRestoreBytes::Text::Assign(std::string_view text) noexcept {
  std::copy(text.begin(), text.end(), bytes.begin());
  size = text.size();
}

bool TerminalRestoreBytes::Set(std::string_view take, std::string_view undo) {
  if (take.size() > kCapacity || undo.size() > kCapacity) return false;
  const unsigned next = active_.load() ^ 1U;
  pairs_[next].take.Assign(take);
  pairs_[next].undo.Assign(undo);
  active_.store(next);
  return true;
}

const TerminalRestoreBytes::Pair& TerminalRestoreBytes::Active() const noexcept {
  return pairs_[active_.load()];
}

std::string_view TerminalRestoreBytes::Take() const noexcept {
  return Active().take.View();
}

std::string_view TerminalRestoreBytes::Undo() const noexcept {
  return Active().undo.View();
}

}  // namespace renfold::host::terminal
