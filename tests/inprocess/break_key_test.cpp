// The frame on fake services: the version check, the break key at a prompt and between steps,
// the pause, and the end key wait.
#include <gtest/gtest.h>

#include "tests/inprocess/program_run.h"
#include "tests/support/dialogue_texts.h"

namespace renfold::test {
namespace {

namespace scan = host::scan;

// Runs the whole program against scripted input and then reads what the fakes recorded: screen
// rows, cursor, plain output, printer copy and end status. A break arrives in one of two forms, a
// 0x03 character read as input or a CtrlBreak event handed straight to KeyboardWatch, and the
// tests pin down how the two differ. Script and callbacks are set up before Run and results are
// read after it. Within a script the Idle steps matter, because they separate keys typed ahead
// from keys that arrive once the program is waiting.
const std::string kEndWait = "\r\n" + std::string(kHitAnyKey) + "\r\n";

// Break shares its scan code with Scroll Lock, so the extended flag is set on top of the Ctrl
// state to mark the event as Break. Passing alt gives the Ctrl+Alt+Break variant.
host::KeyEvent CtrlBreak(bool alt = false) {
  auto event = CtrlKey(scan::kScrollLockOrBreak, alt);
  event.extended = true;
  return event;
}

// The minor version compares as a whole number, not as a decimal fraction: 2.9 is refused while
// 2.10 passes. Version 1.25 ends with no message and no exit status, whereas 2.x below the limit
// prints the message and exits with 0.
TEST(StartProgram, VersionCheck) {
  struct Case {
    host::DosVersion version;
    std::optional<int> status;
    std::string plain;
    bool banner;
  };
  const Case cases[] = {
      {{1, 25}, std::nullopt, "", false},
      {{2, 0}, 0, "\r\nRequires DOS 2.10 or later\r\n", false},
      {{2, 9}, 0, "\r\nRequires DOS 2.10 or later\r\n", false},
      {{2, 10}, 0, "*Break*", true},
      {{5, 0}, 0, "*Break*", true},
  };
  for (const auto& c : cases) {
    ProgramRun run;
    run.dos.version = c.version;
    run.dos.stdinIsConsole = false;  // so the break needs no key wait
    // An accepted version goes on to read this byte and breaks, which lets those cases end too. A
    // refused version stops earlier, so its plain output holds the message without "*Break*".
    run.dos.stdinBytes = "\x03";
    run.Run();
    ASSERT_TRUE(run.ended) << c.version.major << "." << c.version.minor;
    EXPECT_EQ(run.exitStatus, c.status);
    EXPECT_EQ(run.dos.plain, c.plain);
    EXPECT_EQ(run.video.Row(1).empty(), !c.banner);
  }
}

TEST(BreakKey, CtrlCAtThePromptEndsAfterTheReplyWithTheKeyWait) {
  // Both passes expect the same final cursor, so Ctrl+C has to move it to the end of the reply
  // even after two steps to the left.
  for (bool movedBack : {false, true}) {
    ProgramRun run;
    run.keyboard.Type("C:\\GAMES");
    if (movedBack) run.keyboard.Key(Extended(scan::kLeft)).Key(Extended(scan::kLeft));
    // Idle keeps "k" out of the keys typed ahead, which the end wait throws away; without it
    // nothing would be left to end the wait.
    run.keyboard.Type("\x03").Idle().Type("k");
    run.Run();
    ASSERT_TRUE(run.ended) << run.Screen();
    EXPECT_EQ(run.exitStatus, 0);
    // The prompt takes 32 columns, so the reply starts at column 33, and the 8 characters of
    // "C:\GAMES" put its end at column 41.
    const int row = run.FindRow(std::string(kOldPathPrompt) + "C:\\GAMES");
    ASSERT_NE(row, 0) << run.Screen();
    // The plain output starts where the cursor was moved: the end of the reply.
    EXPECT_EQ(run.video.cursor, (host::CellPos{row, 33 + 8}));
    EXPECT_EQ(run.dos.plain, "*Break*" + kEndWait);
    EXPECT_TRUE(run.keyboard.ScriptDone());
    EXPECT_TRUE(run.dos.renames.empty());
  }
}

TEST(BreakKey, BreakKeyAtThePromptActsWithoutMovingTheCursor) {
  ProgramRun run;
  run.keyboard.Type("C:\\GAMES")
      .Key(Extended(scan::kLeft))
      .Key(Extended(scan::kLeft))
      .Idle()
      .Then([&] { run.console.KeyboardWatch(CtrlBreak()); })
      .Idle()
      .Type("k");
  run.Run();
  ASSERT_TRUE(run.ended);
  const int row = run.FindRow(std::string(kOldPathPrompt) + "C:\\GAMES");
  // Two steps left from column 41 give 39. The Break event leaves the cursor there, unlike the
  // 0x03 character.
  EXPECT_EQ(run.video.cursor, (host::CellPos{row, 33 + 6}));
  EXPECT_EQ(run.dos.plain, "*Break*" + kEndWait);
}

// The character is waiting before anything is printed, yet it acts only at the prompt: the prompt
// is on the screen and the cursor stands at column 33 with an empty reply.
TEST(BreakKey, CtrlCTypedAheadEndsAtTheFirstPrompt) {
  ProgramRun run;
  run.keyboard.Type("\x03").Idle().Type("k");
  run.Run();
  ASSERT_TRUE(run.ended);
  const int row = run.FindRow(kOldPathPrompt);
  ASSERT_NE(row, 0) << run.Screen();
  EXPECT_EQ(run.video.cursor, (host::CellPos{row, 33}));
  EXPECT_EQ(run.dos.plain, "*Break*" + kEndWait);
}

TEST(BreakKey, BreakWhileALineIsPrintedActsAtTheNextStep) {
  ProgramRun run;
  bool posted = false;
  run.video.onWrite = [&] {
    // onWrite runs after every WriteCells, so the flag limits the test to one break, posted during
    // the first write.
    if (!posted) {
      posted = true;
      run.console.KeyboardWatch(CtrlBreak());
    }
  };
  run.keyboard.Idle().Type("k");
  run.Run();
  ASSERT_TRUE(run.ended);
  // The title is complete and row 2 is still empty, which shows that the break waited for the line
  // to finish and stopped the program before the next one.
  EXPECT_EQ(run.video.Row(1), kTitle);
  EXPECT_EQ(run.video.Row(2), "");
  EXPECT_EQ(run.dos.plain, "*Break*" + kEndWait);
}

TEST(BreakKey, RedirectedOutputEndsWithBreakAndNoLineEnd) {
  ProgramRun run;
  run.dos.stdoutIsConsole = false;
  // No key follows the break, because with redirected output the program ends without the key
  // wait. "*Break*" then lands in the output stream rather than in plain.
  run.keyboard.Type("C:\\X\x03");
  run.Run();
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.exitStatus, 0);
  const std::string tail = std::string(kOldPathPrompt) + "*Break*";
  // Guards the unsigned subtraction below, which would wrap around if the output were shorter than
  // the tail.
  ASSERT_GE(run.dos.output.size(), tail.size());
  EXPECT_EQ(run.dos.output.substr(run.dos.output.size() - tail.size()), tail);
}

TEST(BreakKey, CtrlAltBreakDoesNothingWithoutANetwork) {
  ProgramRun run;
  // With Alt held the event is ignored, so "c" still joins the "ab" already typed and the run does
  // not end.
  run.keyboard.Type("ab").Idle().Then([&] { run.console.KeyboardWatch(CtrlBreak(true)); });
  run.keyboard.Idle().Type("c\r");
  run.Run();
  EXPECT_FALSE(run.ended);
  EXPECT_NE(run.FindRow(std::string(kOldPathPrompt) + "abc"), 0) << run.Screen();
}

TEST(Pause, CtrlNumLockHoldsAndALetterResumesWithoutReachingTheReply) {
  ProgramRun run;
  // Idle after Ctrl+NumLock lets the pause take hold before "x" arrives. The "x" is then used up
  // by resuming, and the reply reads "abc".
  run.keyboard.Type("ab").Key(CtrlKey(scan::kNumLock)).Idle().Type("x").Idle().Type("c\r");
  run.Run();
  EXPECT_NE(run.FindRow(std::string(kOldPathPrompt) + "abc"), 0) << run.Screen();
  EXPECT_FALSE(run.console.Frame().paused.load());
}

TEST(Pause, AKeyTypedBeforeThePauseTookHoldStaysAndTheNextKeyResumes) {
  ProgramRun run;
  // Without an Idle before it, "x" is already typed when the pause begins and stays in the reply.
  // "y" is the key that resumes and is lost, giving "abxc".
  run.keyboard.Type("ab").Key(CtrlKey(scan::kNumLock)).Type("x").Idle().Type("y").Idle();
  run.keyboard.Type("c\r");
  run.Run();
  EXPECT_NE(run.FindRow(std::string(kOldPathPrompt) + "abxc"), 0) << run.Screen();
  EXPECT_FALSE(run.console.Frame().paused.load());
}

TEST(Pause, CtrlBreakWhilePausedResumes) {
  ProgramRun run;
  run.keyboard.Type("ab").Key(CtrlKey(scan::kNumLock)).Idle();
  // During a pause the break only resumes; it is not kept for the prompt, so the run goes on and
  // the reply is "abc".
  run.keyboard.Then([&] { run.console.KeyboardWatch(CtrlBreak()); }).Idle().Type("c\r");
  run.Run();
  EXPECT_FALSE(run.ended);
  EXPECT_NE(run.FindRow(std::string(kOldPathPrompt) + "abc"), 0) << run.Screen();
}

TEST(EndKeyWait, ModifiersAloneDoNotEndItAndEarlyKeysAreDiscarded) {
  ProgramRun run;
  run.keyboard.Type("\x03").Type("early").Idle();
  run.keyboard.Key(Modifier(scan::kLeftShift)).Key(Modifier(scan::kLeftShift, true)).Idle();
  run.keyboard.Then([&] { run.console.KeyboardWatch(CtrlBreak()); }).Idle();  // no effect
  run.keyboard.Type("k");
  run.Run();
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.dos.plain, "*Break*" + kEndWait);
  // A finished script proves that the wait lasted until "k"; had a modifier or the break ended it,
  // "k" would be left over.
  EXPECT_TRUE(run.keyboard.ScriptDone());
}

TEST(PrinterSwitch, CtrlPrtScAtAPromptTogglesTheCopy) {
  ProgramRun run;
  auto prtsc = CtrlKey(scan::kPrtScOrPadStar);
  prtsc.givesKey = true;
  prtsc.key = {0, scan::kCtrlPrtSc};
  // The first press turns the copy on before the reply and the second turns it off at the next
  // prompt, so the printer's first six bytes are the four reply characters and the line end.
  run.keyboard.Key(prtsc).Idle().Type("c:\\x\r").Key(prtsc).Idle();
  run.Run();
  // The copy holds what was printed while it was on: the reply and its line end, the lines after.
  EXPECT_EQ(run.dos.printer.substr(0, 6), "c:\\x\r\n") << run.dos.printer;
  EXPECT_NE(run.dos.printer.find("The directory you have chosen"), std::string::npos);
  EXPECT_FALSE(run.console.State().printerEcho);
  EXPECT_GE(run.dos.printerCloses, 1);
}

}  // namespace
}  // namespace renfold::test
