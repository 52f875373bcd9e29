#pragma once

#include <atomic>
#include <deque>
#include <vector>

#include "console/host/pc_key.h"
#include "console/host/terminal/alt_keypad_code.h"

namespace renfold::host::linux_host {

// The keys typed and not yet read, each having passed the watch first: every key event goes to
// the watch installed now, and the presses it passes on that give a key code are kept here.
//
// It is also a watch itself, for key events that do not come from the terminal (the break key
// that SIGINT stands for): it hands them to the watch installed at that moment, so that they
// reach the console exactly while the console's watch is installed. A break key press that
// comes while no watch is installed (the start) is kept and handed to the next watch.
class TypeAhead final : public KeyWatch {
 public:
  // A break key press kept from before goes to the new watch at once.
  void SetWatch(KeyWatch* watch);
  // Hands a key event from outside the terminal to the watch installed now; a break key press
  // that finds none is kept for the next. Async-signal-safe.
  WatchVerdict Inspect(const KeyEvent& event) noexcept override;

  // Every event through the watch; the keys it passes on are kept, as the keyboard service
  // would take them: with the characters entered with Alt and the keypad digits. True when a
  // press passed on was of a character it cannot place (the keyboard beeps).
  bool Take(const std::vector<KeyEvent>& events);
  bool Empty() const { return keys_.empty(); }
  PcKey Pop();
  void Clear() { keys_.clear(); }

 private:
  std::atomic<KeyWatch*> watch_{nullptr};
  // A break key press that found no watch (written before heldBreak_ is set).
  KeyEvent heldBreakEvent_{};
  std::atomic<bool> heldBreak_{false};
  std::deque<PcKey> keys_;
  terminal::AltKeypadCode altKeypadCode_;
};

}  // namespace renfold::host::linux_host
