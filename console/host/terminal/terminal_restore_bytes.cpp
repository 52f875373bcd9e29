#include "console/host/terminal/terminal_restore_bytes.h"

#include <algorithm>

namespace renfold::host::terminal {

void TerminalRestoreBytes::Text::Assign(std::string_view text) noexcept {
  std::copy(text.begin(), text.end(), bytes.begin());
  size = text.size();
}

bool TerminalRestoreBytes::Set(std::string_view restore, std::string_view resume) {
  if (restore.size() > kCapacity || resume.size() > kCapacity) return false;
  const unsigned next = active_.load() ^ 1U;
  pairs_[next].restore.Assign(restore);
  pairs_[next].resume.Assign(resume);
  active_.store(next);
  return true;
}

const TerminalRestoreBytes::Pair& TerminalRestoreBytes::Active() const noexcept {
  return pairs_[active_.load()];
}

std::string_view TerminalRestoreBytes::Restore() const noexcept {
  return Active().restore.View();
}

std::string_view TerminalRestoreBytes::Resume() const noexcept {
  return Active().resume.View();
}

}  // namespace renfold::host::terminal
