#include "console/host/linux/type_ahead.h"

namespace renfold::host::linux_host {
namespace {

bool IsBreakPress(const KeyEvent& event) {
  return event.scan == scan::kScrollLockOrBreak && event.extended && event.ctrl && !event.release;
}

}  // namespace

void TypeAhead::SetWatch(KeyWatch* watch) {
  watch_.store(watch);
  if (watch != nullptr && heldBreak_.exchange(false)) watch->Inspect(heldBreakEvent_);
}

WatchVerdict TypeAhead::Inspect(const KeyEvent& event) noexcept {
  if (KeyWatch* watch = watch_.load()) return watch->Inspect(event);
  if (!IsBreakPress(event)) return WatchVerdict::PassOn;
  if (!heldBreak_.load()) {
    heldBreakEvent_ = event;
    heldBreak_.store(true);
  }
  // A watch installed meanwhile may have looked for a held press too early.
  if (KeyWatch* watch = watch_.load(); watch != nullptr && heldBreak_.exchange(false)) {
    watch->Inspect(heldBreakEvent_);
  }
  return WatchVerdict::Swallow;
}

bool TypeAhead::Take(const std::vector<KeyEvent>& events) {
  bool unplaceable = false;
  for (const KeyEvent& event : events) {
    if (Inspect(event) != WatchVerdict::PassOn) continue;
    if (const auto entered = altKeypadCode_.Take(event)) keys_.push_back(*entered);
    if (event.release) continue;
    if (event.givesKey) keys_.push_back(event.key);
    unplaceable = unplaceable || event.unplaceable;
  }
  return unplaceable;
}

PcKey TypeAhead::Pop() {
  const PcKey key = keys_.front();
  keys_.pop_front();
  return key;
}

}  // namespace renfold::host::linux_host
