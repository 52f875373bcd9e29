/*
 * Checks a single decision function against a table: a key event plus the paused and network
 * states go in, and a verdict with four flags comes out. Each row supplies these inputs and the
 * five expected results, and one loop copies the row's event into a host::KeyEvent, calls
 * DecideKeyEvent and compares field by field. The pause state is handed in with each call, so a
 * row that asks for a pause does not affect the next one, and rows can be added or reordered
 * freely.
 */
#include "console/keyboard_watch.h"

#include <gtest/gtest.h>

namespace renfold::console {
namespace {

namespace scan = host::scan;
using host::WatchVerdict;

// Rows fill this by position, so the member order is part of the table. Flags left out are false:
// {scan::kLeft, false, false, false, true} sets only extended, and {scan::kNumLock, true, false,
// true} is a release with ctrl held.
struct Event {
  std::uint8_t scan;
  bool ctrl = false;
  bool alt = false;
  bool release = false;
  bool extended = false;
};

// One row of the table, also filled by position. The pause flag asks for a change of state, so it
// is expected both when Ctrl+NumLock starts a pause and when a letter ends one. The break flag is
// shortened to brk because break is a keyword.
struct Case {
  const char* name;
  Event event;
  bool paused;
  bool network;
  WatchVerdict verdict;
  bool echo, pause, brk, pending;
};

// Short names keep the table columns narrow enough to read across.
constexpr auto Pass = WatchVerdict::PassOn;
constexpr auto Swallow = WatchVerdict::Swallow;

// In these rows a swallowed key also sets pending, while a passed key does so only for Ctrl+PrtSc,
// which is passed on and still requests echo. While paused, Ctrl+Break requests a resume and no
// break. The network state matters for Ctrl+Alt+Break, which passes only when the network is
// present and nothing is paused.
TEST(KeyboardWatch, DecisionTable) {
  // clang-format off
  const Case cases[] = {
      // name                               event                                                 paused network verdict echo pause break pending
      {"plain letter",                    {0x1E},                                               false, false, Pass,    false, false, false, false},
      {"ctrl-c is an ordinary key",       {scan::kC, true},                                     false, false, Pass,    false, false, false, false},
      {"ctrl+prtsc",                      {scan::kPrtScOrPadStar, true},                        false, false, Pass,    true,  false, false, true},
      {"ctrl+prtsc release",              {scan::kPrtScOrPadStar, true, false, true},           false, false, Pass,    false, false, false, false},
      {"ctrl+prtsc while paused resumes", {scan::kPrtScOrPadStar, true},                        true,  false, Swallow, true,  true,  false, true},
      {"ctrl+numlock pauses",             {scan::kNumLock, true},                               false, false, Swallow, false, true,  false, true},
      {"ctrl+numlock release passes",     {scan::kNumLock, true, false, true},                  false, false, Pass,    false, false, false, false},
      {"ctrl+alt+numlock",                {scan::kNumLock, true, true},                         false, false, Swallow, false, false, false, true},
      {"ctrl+numlock while paused",       {scan::kNumLock, true},                               true,  false, Swallow, false, false, false, true},
      {"ctrl+break",                      {scan::kScrollLockOrBreak, true, false, false, true}, false, false, Swallow, false, false, true,  true},
      {"ctrl+scroll lock",                {scan::kScrollLockOrBreak, true},                     false, false, Swallow, false, false, true,  true},
      {"ctrl+break while paused resumes", {scan::kScrollLockOrBreak, true},                     true,  false, Swallow, false, true,  false, true},
      {"ctrl+break release while paused", {scan::kScrollLockOrBreak, true, false, true},        true,  false, Swallow, false, true,  false, true},
      {"ctrl+alt+break no network",       {scan::kScrollLockOrBreak, true, true},               false, false, Swallow, false, false, false, true},
      {"ctrl+alt+break network",          {scan::kScrollLockOrBreak, true, true},               false, true,  Pass,    false, false, false, false},
      {"ctrl+alt+break network paused",   {scan::kScrollLockOrBreak, true, true},               true,  true,  Swallow, false, false, false, true},
      {"letter while paused resumes",     {0x1E},                                               true,  false, Swallow, false, true,  false, true},
      {"letter release while paused",     {0x1E, false, false, true},                           true,  false, Swallow, false, true,  false, true},
      {"extended key while paused",       {scan::kLeft, false, false, false, true},             true,  false, Swallow, false, true,  false, true},
      {"insert while paused",             {scan::kIns},                                         true,  false, Swallow, false, false, false, true},
      {"caps lock while paused",          {scan::kCapsLock},                                    true,  false, Swallow, false, false, false, true},
      {"num lock while paused",           {scan::kNumLock},                                     true,  false, Swallow, false, false, false, true},
      {"scroll lock while paused",        {scan::kScrollLockOrBreak},                           true,  false, Swallow, false, false, false, true},
      {"alt while paused",                {scan::kAlt},                                         true,  false, Swallow, false, false, false, true},
      {"ctrl while paused",               {scan::kCtrl, true},                                  true,  false, Pass,    false, false, false, false},
      {"left shift release paused",       {scan::kLeftShift, false, false, true},               true,  false, Pass,    false, false, false, false},
      {"right shift while paused",        {scan::kRightShift},                                  true,  false, Pass,    false, false, false, false},
      {"num lock without ctrl",           {scan::kNumLock},                                     false, false, Pass,    false, false, false, false},
  };
  // clang-format on
  for (const auto& c : cases) {
    // Copying by member name keeps the table independent of the order of the fields in
    // host::KeyEvent.
    host::KeyEvent event;
    event.scan = c.event.scan;
    event.ctrl = c.event.ctrl;
    event.alt = c.event.alt;
    event.release = c.event.release;
    event.extended = c.event.extended;
    const WatchDecision d = DecideKeyEvent(event, c.paused, c.network);
    // EXPECT rather than ASSERT lets the remaining fields and rows run after a mismatch, and the
    // row name tells which case failed, since the source line is the same for each row.
    EXPECT_EQ(d.verdict, c.verdict) << c.name;
    EXPECT_EQ(d.echoRequest, c.echo) << c.name;
    EXPECT_EQ(d.pauseRequest, c.pause) << c.name;
    EXPECT_EQ(d.breakRequest, c.brk) << c.name;
    EXPECT_EQ(d.eventPending, c.pending) << c.name;
  }
}

}  // namespace
}  // namespace renfold::console
