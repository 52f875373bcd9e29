// The keyboard watch fed from key events that the terminal reports in full (press and release,
// Pause, Num Lock, Print Screen, the modifier keys), through the terminal's key decoder.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/host/terminal/key_decoder.h"
#include "tests/inprocess/program_run.h"
#include "tests/support/dialogue_texts.h"
#include "tests/support/reported_typing.h"

namespace renfold::test {
namespace {

const std::string kEndWait = "\r\n" + std::string(kHitAnyKey) + "\r\n";

// The reports of a few keys, press and release: Ctrl held around another key.
constexpr std::string_view kCtrlDown = "\x1b[57442;5u";
// In the second field Ctrl held gives 5 and Shift held gives 2, and a 3 behind the colon marks a
// release. Ctrl's own release has 1 there, as Ctrl is no longer down.
constexpr std::string_view kCtrlUp = "\x1b[57442;1:3u";
constexpr std::string_view kPause = "\x1b[57362u\x1b[57362;1:3u";
constexpr std::string_view kCtrlNumLock = "\x1b[57360;5u\x1b[57360;5:3u";
constexpr std::string_view kCtrlPause = "\x1b[57362;5u\x1b[57362;5:3u";
constexpr std::string_view kCtrlPrtSc = "\x1b[57361;5u\x1b[57361;5:3u";
constexpr std::string_view kShiftAlone = "\x1b[57441;2u\x1b[57441;1:3u";
constexpr std::string_view kCtrlC = "\x1b[99;5u\x1b[99;5:3u";
// The press that ends the key wait; its release comes after the program has gone.
constexpr std::string_view kPressK = "\x1b[107;1;107u";

// Puts the reports of Ctrl itself around those of another key, in the order a real keyboard sends
// them. The inner key must already carry the Ctrl modifier, as kCtrlPause does, since nothing is
// changed in it.
std::string WithCtrl(std::string_view key) {
  return std::string(kCtrlDown) + std::string(key) + std::string(kCtrlUp);
}

// Adds the events the bytes decode into to the keyboard's script.
void Report(test::FakeKeyboard& keyboard, std::string_view bytes) {
  // The decoder lives for one call, so the bytes passed must hold whole reports; a sequence split
  // over two calls would not be joined.
  host::terminal::KeyDecoder decoder;
  // Set before Feed, so that the bytes are already decoded as full reports.
  decoder.SetFullKeyReports(true);
  decoder.Feed(bytes);
  for (const host::KeyEvent& event : decoder.TakeEvents()) keyboard.Key(event);
}

TEST(KeyEventReports, TypedReplyTakesTheAssociatedText) {
  ProgramRun run;
  // The script holds the first reply alone. Run returns when the keys run out, and the screen is
  // left as it was for the search.
  Report(run.keyboard, test::ReportedTyping("C:\\Games\r"));
  run.Run();
  EXPECT_NE(run.FindRow(std::string(kOldPathPrompt) + "C:\\Games"), 0) << run.Screen();
}

TEST(KeyEventReports, PauseHoldsAndTheNextKeyResumesWithoutReachingTheReply) {
  const std::string pauses[] = {std::string(kPause), WithCtrl(kCtrlNumLock)};
  // Pause and Ctrl-Num Lock must hold the program alike, so the same steps run on a fresh program
  // for both.
  for (const std::string& pause : pauses) {
    ProgramRun run;
    Report(run.keyboard, test::ReportedTyping("ab") + pause);
    run.keyboard.Idle().Then([&] { EXPECT_TRUE(run.console.Frame().paused.load()); });
    // The x ends the pause and is lost: the reply becomes "abc", not "abxc". The Idle behind it
    // lets the resume happen before "c" is typed.
    Report(run.keyboard, test::ReportedTyping("x"));
    run.keyboard.Idle();
    Report(run.keyboard, test::ReportedTyping("c\r"));
    run.Run();
    EXPECT_FALSE(run.ended);
    EXPECT_NE(run.FindRow(std::string(kOldPathPrompt) + "abc"), 0) << run.Screen();
    EXPECT_FALSE(run.console.Frame().paused.load());
  }
}

// The flag is checked after Shift and Caps Lock but before the x. If one of them had resumed the
// program, the check would fail and the x would land in the reply.
TEST(KeyEventReports, ModifierKeysAndLockKeysDoNotResumeAPause) {
  ProgramRun run;
  Report(run.keyboard, test::ReportedTyping("ab") + std::string(kPause));
  run.keyboard.Idle();
  Report(run.keyboard, std::string(kShiftAlone) + "\x1b[57358;65u\x1b[57358;65:3u");  // Caps Lock
  run.keyboard.Idle().Then([&] { EXPECT_TRUE(run.console.Frame().paused.load()); });
  Report(run.keyboard, test::ReportedTyping("x"));
  run.keyboard.Idle();
  Report(run.keyboard, test::ReportedTyping("c\r"));
  run.Run();
  EXPECT_NE(run.FindRow(std::string(kOldPathPrompt) + "abc"), 0) << run.Screen();
}

TEST(KeyEventReports, CtrlPauseBreaks) {
  ProgramRun run;
  Report(run.keyboard, test::ReportedTyping("ab") + WithCtrl(kCtrlPause));
  // The program must already be in its key wait when "k" comes, because keys typed earlier are
  // discarded.
  run.keyboard.Idle();
  Report(run.keyboard, kPressK);
  run.Run();
  ASSERT_TRUE(run.ended) << run.Screen();
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.dos.plain, "*Break*" + kEndWait);
  EXPECT_TRUE(run.keyboard.ScriptDone());
}

// The same key breaks a running program, as the test above shows. During a pause it does no more
// than resume: the program has not ended and the reply goes on with "c".
TEST(KeyEventReports, CtrlPauseWhilePausedResumes) {
  ProgramRun run;
  Report(run.keyboard, test::ReportedTyping("ab") + std::string(kPause));
  run.keyboard.Idle();
  Report(run.keyboard, WithCtrl(kCtrlPause));
  run.keyboard.Idle().Then([&] { EXPECT_FALSE(run.console.Frame().paused.load()); });
  Report(run.keyboard, test::ReportedTyping("c\r"));
  run.Run();
  EXPECT_FALSE(run.ended);
  EXPECT_NE(run.FindRow(std::string(kOldPathPrompt) + "abc"), 0) << run.Screen();
}

TEST(KeyEventReports, CtrlPrtScTogglesThePrinterCopy) {
  ProgramRun run;
  Report(run.keyboard, WithCtrl(kCtrlPrtSc));
  run.keyboard.Idle().Then([&] { EXPECT_TRUE(run.console.State().printerEcho); });
  Report(run.keyboard, test::ReportedTyping("c:\\x\r") + WithCtrl(kCtrlPrtSc));
  // Lets the second Ctrl-PrtSc be taken before the script runs out; the check that the copy is off
  // depends on it.
  run.keyboard.Idle();
  run.Run();
  // Six characters are the four of the path and its line end. What follows is not compared, since
  // the copy stays on until the second toggle.
  EXPECT_EQ(run.dos.printer.substr(0, 6), "c:\\x\r\n") << run.dos.printer;
  EXPECT_FALSE(run.console.State().printerEcho);
  EXPECT_GE(run.dos.printerCloses, 1);
}

TEST(KeyEventReports, CtrlCIsStillCharacterThreeAndShiftAloneDoesNotEndTheKeyWait) {
  ProgramRun run;
  Report(run.keyboard, test::ReportedTyping("C:\\GAMES") + std::string(kCtrlC));
  run.keyboard.Idle();
  Report(run.keyboard, kShiftAlone);
  // The break has happened and the key wait is running, so an ended program here would mean that
  // Shift was taken as the key.
  run.keyboard.Idle().Then([&] { EXPECT_FALSE(run.ended); });
  Report(run.keyboard, kPressK);
  run.Run();
  ASSERT_TRUE(run.ended);
  const int row = run.FindRow(std::string(kOldPathPrompt) + "C:\\GAMES");
  ASSERT_NE(row, 0) << run.Screen();
  EXPECT_EQ(run.dos.plain, "*Break*" + kEndWait);
  EXPECT_TRUE(run.keyboard.ScriptDone());
}

TEST(KeyEventReports, BreakFromOutsideAtAPromptHidesTheCursorForTheKeyWait) {
  ProgramRun run;
  Report(run.keyboard, test::ReportedTyping("ab"));
  run.keyboard.Idle()
      .Then([&] {
        EXPECT_TRUE(run.video.cursorVisible);  // the prompt waits
        // This event bypasses the decoder and goes to the watch from inside a script step, while
        // the prompt is waiting. The cursor must then be hidden by the time the key wait is idle.
        auto event = test::CtrlKey(host::scan::kScrollLockOrBreak);
        event.extended = true;
        run.console.KeyboardWatch(event);  // as the break key's signal delivers it
      })
      .Idle()
      .Then([&] { EXPECT_FALSE(run.video.cursorVisible); });
  Report(run.keyboard, test::ReportedTyping("k"));
  run.Run();
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.dos.plain, "*Break*" + kEndWait);
}

}  // namespace
}  // namespace renfold::test
