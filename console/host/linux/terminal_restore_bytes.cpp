#include "console/host/linux/terminal_restore_bytes.h"

#include <algorithm>

#include "console/host/linux/write_all.h"

namespace renfold::host {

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

void TerminalRestoreBytes::WriteRestore(int fd) const noexcept {
  WriteAll(fd, Restore());
}

void TerminalRestoreBytes::WriteResume(int fd) const noexcept {
  WriteAll(fd, Resume());
}

}  // namespace renfold::host
