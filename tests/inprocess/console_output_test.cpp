// The colour text output on an in-memory screen: the fit rule, wrapping, scrolling, colours,
// the start position, redirected standard output and the printer copy.
#include <gtest/gtest.h>

#include "console/error_sites.h"
#include "console/error_texts.h"
#include "tests/inprocess/program_run.h"
#include "tests/support/dialogue_texts.h"

namespace renfold::test {
namespace {

// Calls the console's printing methods directly, without the dialogue, and compares its own cursor
// and colour state with the cells, bytes or printer copy that result. The fixture builds an 80 by
// 25 screen with a chosen start cursor and initialises the console before each test body; the
// derived fixtures change only that start position. Tests that need another size, redirected
// output or a fresh state for each case build their own ProgramRun and must call InitConsole
// themselves. Calls expected to raise an error go through Do, with a key queued for the wait that
// follows the report.
class ConsoleOutput : public ::testing::Test {
 protected:
  explicit ConsoleOutput(host::CellPos start = {1, 1}) : run({80, 25}, start) {}
  // SetUp runs after the derived constructors, so the console is initialised with their start
  // position already in place.
  void SetUp() override { run.console.InitConsole(); }
  const console::ConsoleState& State() const { return run.console.State(); }
  ProgramRun run;
};

// At column 1 an empty line still moves down, from row 1 to 2. After "ab" it merely ends that row,
// so the cursor goes to row 3 and not to 4.
TEST_F(ConsoleOutput, EmptyLineAtColumnOneLeavesAnEmptyRow) {
  run.console.PrintLine("");
  EXPECT_EQ(State().cursorRow, 2);
  run.console.PrintText("ab");
  run.console.PrintLine("");
  EXPECT_EQ(State().cursorRow, 3);
  EXPECT_EQ(State().cursorColumn, 1);
}

// Column 81 is a logical position meaning that the wrap is pending; the visible cursor has to stay
// on the screen, at column 80. The line end uses up the pending wrap, so "y" goes on row 2, not
// row 3.
TEST_F(ConsoleOutput, FullWidthTextThenLineEndLeavesNoEmptyRow) {
  run.console.PrintText(std::string(80, 'x'));
  EXPECT_EQ(State().cursorRow, 1);
  EXPECT_EQ(State().cursorColumn, 81);  // row full: the wrap waits
  EXPECT_EQ(run.video.cursor, (host::CellPos{1, 80}));
  run.console.NewLine();
  EXPECT_EQ(State().cursorRow, 2);
  run.console.PrintText("y");
  EXPECT_EQ(run.video.Row(2), "y");
}

TEST_F(ConsoleOutput, FitRuleBreaksBeforeAnItemThatDoesNotFit) {
  struct Case {
    std::size_t first, second;
    int secondRow, secondColumn;
  };
  // From column 61 an item of 20 ends exactly at column 80 and stays, while 21 would reach 81 and
  // moves to row 2. The last case starts at column 1, where breaking first would gain nothing, so
  // its 100 characters begin on row 1.
  const Case cases[] = {{60, 30, 2, 1}, {60, 20, 1, 61}, {60, 21, 2, 1}, {0, 100, 1, 1}};
  for (const auto& c : cases) {
    // Each case needs a cursor at the top left, so the fixture's run cannot be shared between
    // them.
    ProgramRun local;
    local.console.InitConsole();
    local.console.PrintText(std::string(c.first, 'a'));
    local.console.PrintText(std::string(c.second, 'b'));
    const int row = c.secondRow;
    EXPECT_EQ(local.video.At(row, c.secondColumn).character, 'b') << c.first << "+" << c.second;
  }
}

TEST_F(ConsoleOutput, LongTextWrapsAtTheRightEdge) {
  run.console.PrintText(std::string(100, 'z'));
  EXPECT_EQ(run.video.Row(1), std::string(80, 'z'));
  EXPECT_EQ(run.video.Row(2), std::string(20, 'z'));
}

TEST_F(ConsoleOutput, LineEndOnTheWindowBottomScrollsTheWindowOnly) {
  // Written straight to the fake so that the console's cursor stays at row 1. Row 25 lies below
  // the text window, whose bottom is row 24.
  run.video.WriteCells({25, 1}, "status", 7);
  run.console.PrintLine("first");
  run.console.SetColour(15, 1);
  // "first" leaves the cursor on row 2, 22 of these lines bring it to row 24, and the 23rd scrolls
  // the window once and pushes "first" out.
  for (int i = 0; i < 23; ++i) run.console.PrintLine("x");
  ASSERT_EQ(State().cursorRow, 24);
  run.console.PrintLine("last");
  EXPECT_EQ(run.video.Row(1), "x");  // "first" scrolled away
  EXPECT_EQ(run.video.Row(23), "last");
  EXPECT_EQ(run.video.Row(24), "");
  EXPECT_EQ(run.video.At(24, 1).attribute, 0x1F);  // cleared in the current colours
  EXPECT_EQ(run.video.Row(25), "status");
}

TEST_F(ConsoleOutput, ColourAttributes) {
  struct Case {
    // The attribute is the foreground's low four bits, plus 16 times the background's low three
    // bits, plus 128 for blinking. For 28 on 1 that is 12 + 16 + 128 = 156; for 7 on 9 it is 7 +
    // 16 = 23.
    int fg, bg;
    std::uint8_t attribute;
  };
  // Foregrounds 16 to 31 are 0 to 15 blinking (bit 7); backgrounds 8 to 15 show as 0 to 7.
  const Case cases[] = {{12, 0, 12}, {28, 1, 156},  {7, 9, 23},   {31, 15, 0xFF},
                        {0, 8, 0},   {16, 0, 0x80}, {15, 0, 0x0F}};
  // The letters are printed side by side on row 1, so this counts along with the console's own
  // column.
  int column = 1;
  for (const auto& c : cases) {
    run.console.SetColour(c.fg, c.bg);
    EXPECT_EQ(State().attribute, c.attribute) << c.fg << "," << c.bg;
    run.console.PrintText("a");
    EXPECT_EQ(run.video.At(1, column++).attribute, c.attribute);
  }
}

TEST_F(ConsoleOutput, ColourOutOfRangeRaisesIllegalFunctionCall) {
  // Each pair lies one step outside a limit: foregrounds run from 0 to 31 and backgrounds from 0
  // to 15.
  for (const auto& colours : {std::pair{32, 0}, {7, 16}, {-1, 0}, {7, -1}}) {
    ProgramRun local;
    local.console.InitConsole();
    // A known colour set beforehand shows that the refused call leaves the attribute unchanged.
    local.console.SetColour(14, 0);
    local.keyboard.Idle().Type("x");  // for the key wait after the report
    local.Do([&] { local.console.SetColour(colours.first, colours.second); });
    EXPECT_TRUE(local.ended);
    EXPECT_EQ(local.console.Trap().lastError, console::error::kIllegalFunctionCall);
    EXPECT_EQ(local.console.State().attribute, 14);
    EXPECT_NE(local.dos.output.find("Illegal function call in line"), std::string::npos);
  }
}

class StartOnBottomRow : public ConsoleOutput {
 protected:
  StartOnBottomRow() : ConsoleOutput({25, 1}) {}
};

// Row 25 is outside the text window, so the first colour setting scrolls up by one row to make
// room. Text that stood on row 24 moves to 23 and printing starts on 24.
TEST_F(StartOnBottomRow, FirstColourSettingScrollsOnceAndTextGoesOnRow24) {
  run.video.WriteCells({24, 1}, "shell output", 7);
  EXPECT_EQ(run.video.scrolls, 0);  // start-up draws nothing
  run.console.SetColour(9, 0);
  EXPECT_EQ(run.video.scrolls, 1);
  EXPECT_EQ(run.video.Row(23), "shell output");
  run.console.PrintText("banner");
  EXPECT_EQ(run.video.Row(24), "banner");
}

class StartOnRowTen : public ConsoleOutput {
 protected:
  StartOnRowTen() : ConsoleOutput({10, 1}) {}
};

// Row 10 is inside the window, so nothing scrolls and the text above it stays untouched.
TEST_F(StartOnRowTen, FirstTextIsWrittenWhereTheCursorStood) {
  run.video.WriteCells({9, 1}, "above", 7);
  run.console.SetColour(9, 0);
  run.console.PrintText("here");
  EXPECT_EQ(run.video.Row(10), "here");
  EXPECT_EQ(run.video.Row(9), "above");
  EXPECT_EQ(run.video.scrolls, 0);
}

TEST(ConsoleGeometry, UnsupportedSizeSwitchesModeAtFirstUse) {
  struct Case {
    host::ScreenSize start;
    bool switches;
    int width, rows;
  };
  // A width of 80 is accepted with 25, 43 or 50 rows and a width of 40 with 25. Otherwise the mode
  // changes to 25 rows, keeping a width of 40 but turning 132 into 80.
  const Case cases[] = {{{80, 25}, false, 80, 25}, {{40, 25}, false, 40, 25},
                        {{80, 43}, false, 80, 43}, {{80, 50}, false, 80, 50},
                        {{80, 24}, true, 80, 25},  {{132, 40}, true, 80, 25},
                        {{40, 30}, true, 40, 25}};
  for (const auto& c : cases) {
    ProgramRun local(c.start, {5, 3});
    local.console.InitConsole();
    // Initialising alone must not switch the mode; that waits for the first colour setting.
    EXPECT_EQ(local.video.modeSwitches, 0);
    local.console.SetColour(9, 0);
    EXPECT_EQ(local.video.modeSwitches, c.switches ? 1 : 0);
    EXPECT_EQ(local.console.State().screenWidth, c.width);
    EXPECT_EQ(local.console.State().screenRows, c.rows);
    EXPECT_EQ(local.console.State().windowBottom, c.rows - 1);
    local.console.PrintText("x");
    // A mode switch puts the first text at the top left; without one it goes where the cursor
    // stood at the start.
    const host::CellPos expected = c.switches ? host::CellPos{1, 1} : host::CellPos{5, 3};
    EXPECT_EQ(local.video.At(expected.row, expected.column).character, 'x');
  }
}

TEST(RedirectedOutput, PlainBytesWithCrLf) {
  ProgramRun run;
  run.dos.stdoutIsConsole = false;
  run.console.InitConsole();
  run.console.SetColour(12, 0);
  run.console.PrintLine("abc");
  EXPECT_EQ(run.dos.output, "abc\r\n");
  EXPECT_EQ(run.video.Row(1), "");
  // The length is given because the text contains a zero byte that would otherwise end it. That
  // byte is dropped, the line feed becomes CR LF and the bell passes through.
  run.console.PutText(std::string("a\nb\0c\x07", 6));
  EXPECT_EQ(run.dos.output, std::string("abc\r\na\r\nbc\x07"));
}

TEST(RedirectedOutput, FitRuleUsesTheStreamColumn) {
  ProgramRun run;
  run.dos.stdoutIsConsole = false;
  run.console.InitConsole();
  run.console.PrintText(std::string(70, 'a'));
  run.console.PrintText(std::string(20, 'b'));
  EXPECT_EQ(run.dos.output, std::string(70, 'a') + "\r\n" + std::string(20, 'b'));
  // Clears only the captured bytes; the console still counts the 20 characters of "b" and stands
  // at column 21.
  run.dos.output.clear();
  run.console.PrintText(std::string(100, 'c'));  // column 21: breaks first, then runs past 80
  run.console.PrintLine("");                     // column past the width: two line ends
  EXPECT_EQ(run.dos.output, "\r\n" + std::string(100, 'c') + "\r\n\r\n");
}

TEST(PrinterCopy, ScreenBytesAreCopiedWithLineFeedAfterCarriageReturn) {
  ProgramRun run;
  run.console.InitConsole();
  // The printer copy is switched by Ctrl+PrtSc through the break poll.
  run.console.PollKeyboard();  // installs the keyboard watch
  // The first poll has installed the watch, so this event can reach it, and the second poll acts
  // on it.
  run.keyboard.Key(test::CtrlKey(host::scan::kPrtScOrPadStar));
  run.keyboard.KeyWaiting();
  run.console.PollKeyboard();
  ASSERT_TRUE(run.console.State().printerEcho);
  run.console.PrintLine("ab");
  EXPECT_EQ(run.dos.printer, "ab\r\n");
  EXPECT_EQ(run.video.Row(1), "ab");
  // The copy is still on, so the failing printer turns an ordinary screen print into a device I/O
  // error.
  run.dos.printerFails = true;
  run.keyboard.Idle().Type("x");
  run.Do([&] { run.console.PrintText("c"); });
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.console.Trap().lastError, console::error::kDeviceIoError);
}

// A printer that cannot take the copy yet: each time a signal or a key ends its wait, the
// program acts on what came, as a prompt does while it waits for a key.
class PrinterWait : public ::testing::Test {
 protected:
  // The copy switched on (Ctrl+PrtSc through the break poll); the printer takes `room` bytes,
  // then waits, and whilePrinterWaits runs at each wait.
  void CopyOn(std::size_t room, std::function<void()> whilePrinterWaits) {
    run.console.InitConsole();
    run.console.PollKeyboard();  // installs the keyboard watch
    run.console.KeyboardWatch(CtrlKey(host::scan::kPrtScOrPadStar));
    run.console.PollKeyboard();
    ASSERT_TRUE(run.console.State().printerEcho);
    run.dos.printerRoom = room;
    run.dos.whilePrinterWaits = std::move(whilePrinterWaits);
  }
  static host::KeyEvent CtrlBreak() {
    host::KeyEvent event = CtrlKey(host::scan::kScrollLockOrBreak);
    event.extended = true;
    return event;
  }

  ProgramRun run;
};

TEST_F(PrinterWait, TheBreakKeyEndsTheProgramThere) {
  CopyOn(3, [&] { run.console.KeyboardWatch(CtrlBreak()); });
  run.keyboard.Idle().Type("x");  // the end key
  run.Do([&] { run.console.PrintLine("abcdef"); });
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.dos.printer, "abc");
  EXPECT_EQ(run.dos.plain, "*Break*\r\n" + std::string(kHitAnyKey) + "\r\n");
  EXPECT_EQ(run.console.Trap().lastError, 0);
  EXPECT_EQ(run.dos.printerWaits, 1);
}

TEST_F(PrinterWait, AFaultPostedMeanwhileIsReportedAtThePrinterCopy) {
  CopyOn(3, [&] { run.console.PostFault(console::error::kDivisionByZero); });
  run.keyboard.Idle().Type("x");
  run.Do([&] { run.console.PrintLine("abcdef"); });
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.console.Trap().lastError, console::error::kDivisionByZero);
  EXPECT_EQ(run.console.Trap().errorLocation, console::site::kPrinterCopy);
}

// Paused while the printer waits: the program is held there until a key resumes it (the key
// swallowed), then the copy goes on.
TEST_F(PrinterWait, APauseHoldsTheProgramThereUntilAKey) {
  int waits = 0;
  CopyOn(3, [&] {
    if (++waits == 1) {
      run.console.KeyboardWatch(CtrlKey(host::scan::kNumLock));
    } else {
      run.dos.printerRoom = 100;
    }
  });
  run.keyboard.Idle().Type("x");
  run.Do([&] { run.console.PrintLine("abcdef"); });
  EXPECT_FALSE(run.ended);
  EXPECT_TRUE(run.keyboard.ScriptDone());
  EXPECT_FALSE(run.keyboard.KeyWaiting());  // the key that resumed it was swallowed
  EXPECT_EQ(run.dos.printer, "abcdef\r\n");
  EXPECT_EQ(waits, 2);
}

// Switched off while a byte waits: the rest of the copy is dropped (even of a reply echoed
// byte by byte), nothing fails, and the output goes on on the screen.
TEST_F(PrinterWait, TheCopySwitchedOffMeanwhileDropsTheRest) {
  CopyOn(3, [&] { run.console.KeyboardWatch(CtrlKey(host::scan::kPrtScOrPadStar)); });
  run.Do([&] {
    run.console.PrintLine("abcdef");
    run.console.PrintLine("gh");
  });
  EXPECT_FALSE(run.ended);
  EXPECT_EQ(run.dos.printer, "abc");
  EXPECT_FALSE(run.console.State().printerEcho);
  EXPECT_EQ(run.dos.printerCloses, 1);
  EXPECT_EQ(run.video.Row(1), "abcdef");
  EXPECT_EQ(run.video.Row(2), "gh");
}

// A slow printer takes one byte at each wait, the line feed after a carriage return too: every
// byte arrives once, in order.
TEST_F(PrinterWait, ASlowPrinterGetsEveryByteOnce) {
  CopyOn(1, [&] { run.dos.printerRoom = 1; });
  run.Do([&] { run.console.PrintLine("abc"); });
  EXPECT_FALSE(run.ended);
  EXPECT_EQ(run.dos.printer, "abc\r\n");
  EXPECT_EQ(run.dos.printerWaits, 4);
}

}  // namespace
}  // namespace renfold::test
