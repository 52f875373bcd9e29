#pragma once

#include "console/host/pc_key.h"

namespace renfold::console {

// What the keyboard watch does with one key event: pass it on or swallow it, and which requests
// it posts. Every swallowed key also posts eventPending.
struct WatchDecision {
  host::WatchVerdict verdict = host::WatchVerdict::PassOn;
  bool echoRequest = false;
  bool pauseRequest = false;
  bool breakRequest = false;
  bool eventPending = false;
};

WatchDecision DecideKeyEvent(const host::KeyEvent& event, bool paused, bool networkPresent);

}  // namespace renfold::console
