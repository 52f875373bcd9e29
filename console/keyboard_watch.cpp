#include "console/keyboard_watch.h"

#include <cstdint>

namespace renfold::console {
namespace {

using host::WatchVerdict;
namespace scan = host::scan;

// Keys that a paused program swallows without resuming.
bool IgnoredWhilePaused(std::uint8_t code) {
  return code == scan::kIns || code == scan::kCapsLock || code == scan::kNumLock ||
         code == scan::kScrollLockOrBreak || code == scan::kAlt;
}

bool ModifierKey(std::uint8_t code) {
  return code == scan::kCtrl || code == scan::kLeftShift || code == scan::kRightShift;
}

WatchDecision Swallow(WatchDecision decision) {
  decision.verdict = WatchVerdict::Swallow;
  decision.eventPending = true;
  return decision;
}

}  // namespace

WatchDecision DecideKeyEvent(const host::KeyEvent& event, bool paused, bool networkPresent) {
  WatchDecision decision;
  if (event.ctrl && event.scan == scan::kPrtScOrPadStar && !event.release) {
    decision.echoRequest = true;
    decision.eventPending = true;
  }
  // While paused a release counts as a press; otherwise releases are passed on.
  const bool press = !event.release || paused;
  if (!press) return decision;
  if (event.ctrl && event.scan == scan::kNumLock) {
    if (!event.alt && !paused) decision.pauseRequest = true;
    return Swallow(decision);
  }
  if (event.ctrl && event.scan == scan::kScrollLockOrBreak) {
    if (event.alt) {
      if (networkPresent && !paused) return decision;
      return Swallow(decision);
    }
    if (paused) {
      decision.pauseRequest = true;  // Ctrl+Break resumes a paused program
    } else {
      decision.breakRequest = true;
    }
    return Swallow(decision);
  }
  if (!paused) return decision;
  if (IgnoredWhilePaused(event.scan)) return Swallow(decision);
  if (ModifierKey(event.scan)) return decision;
  decision.pauseRequest = true;
  return Swallow(decision);
}

}  // namespace renfold::console
