// The prompted read on fake services: what the screen shows while a reply is typed and edited,
// "Redo from start", the break at a prompt, and redirected standard input and output.
#include <gtest/gtest.h>

#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "console/prompt_reader.h"
#include "tests/inprocess/program_run.h"

namespace renfold::test {
namespace {

namespace scan = host::scan;
using console::Console;
using console::EndReason;
using host::CellPos;
using host::CursorShape;

// Keys that carry a character are built by Press, with the character code first; the cursor and
// editing keys come from Extended with a scan code alone.
const host::KeyEvent kEnter = Press(13, scan::kEnter);
const host::KeyEvent kLeft = Extended(scan::kLeft);
const host::KeyEvent kRight = Extended(scan::kRight);
const host::KeyEvent kHome = Extended(scan::kHome);
const host::KeyEvent kIns = Extended(scan::kIns);
const host::KeyEvent kDel = Extended(scan::kDel);
const host::KeyEvent kEsc = Press(27, scan::kEsc);
const host::KeyEvent kBackspace = Press(8, scan::kBackspace);
// Character 20, which switches the function key line on and off in the tests below.
const host::KeyEvent kCtrlT = Press(20, 0x14);

// The cursor as the screen shows it while the read waits.
struct CursorSeen {
  CellPos at;
  bool visible = false;
  CursorShape shape = CursorShape::Underline;
  friend bool operator==(const CursorSeen&, const CursorSeen&) = default;
};

// The test framework prints a failed comparison through this operator, for example as "(1,10 shown
// underline)".
std::ostream& operator<<(std::ostream& out, const CursorSeen& c) {
  return out << "(" << c.at.row << "," << c.at.column << (c.visible ? " shown " : " hidden ")
             << (c.shape == CursorShape::Underline ? "underline)" : "half block)");
}

class PromptLineTest : public ::testing::Test {
 protected:
  // The defaults let the framework create the fixture without arguments, while derived fixtures
  // pass another screen size or start position.
  explicit PromptLineTest(host::ScreenSize size = {80, 25}, CellPos cursor = {1, 1})
      : run(size, cursor) {}

  // As in the program: the console prepared, and the break poll run once before the prompt.
  void SetUp() override {
    run.console.InitConsole();
    run.console.PollKeyboard();
  }

  // Reads one reply through the console's prompt; empty when the program ended instead.
  std::string Prompt(std::string_view prompt) {
    // Stays empty when the program ends inside the read, as the assignment is then never reached.
    // A script with too few keys is not caught by Do, so its exception leaves this method and
    // fails the test.
    std::string reply;
    run.Do([&] { reply = run.console.PromptLine(prompt); });
    return reply;
  }

  // A moment in which nothing is typed: the read waits, and the cursor is noted.
  test::FakeKeyboard& Wait() {
    // The step is only added to the script here and runs later, during the read. seen therefore
    // gets one entry per Wait, in script order. Returning the keyboard lets the next keys be
    // chained on.
    return run.keyboard.Idle().Then([this] {
      seen.push_back({run.video.cursor, run.video.cursorVisible, run.video.cursorShape});
    });
  }

  ProgramRun run;
  std::vector<CursorSeen> seen;
};

TEST_F(PromptLineTest, TypedReplyIsShownAndReturned) {
  run.keyboard.Type("yes");
  Wait().Key(kEnter);
  EXPECT_EQ(Prompt("Name"), "yes");
  EXPECT_EQ(run.video.Row(1), "Name? yes");
  ASSERT_EQ(seen.size(), 1u);
  // The prompt with its "? " takes 6 columns and the reply 3, which puts the cursor in column 10.
  EXPECT_EQ(seen[0], (CursorSeen{{1, 10}, true, CursorShape::Underline}));
  // After the read: the cursor hidden again, the output position at the start of the next row.
  EXPECT_FALSE(run.video.cursorVisible);
  EXPECT_EQ(run.console.State().cursorRow, 2);
  EXPECT_EQ(run.console.State().cursorColumn, 1);
}

TEST_F(PromptLineTest, RepliesTakenByTheFieldRule) {
  struct Case {
    std::string typed;
    std::string reply;
  };
  // Leading blanks are dropped, so blanks alone give an empty reply. Quotes are removed and
  // protect the comma between them, which outside quotes would have the reply refused.
  const Case cases[] = {{"", ""}, {"   ", ""}, {"   y", "y"}, {"\"C:\\A,B\"", "C:\\A,B"}};
  for (const Case& c : cases) {
    run.keyboard.Type(c.typed).Key(kEnter);
    EXPECT_EQ(Prompt("Q"), c.reply) << c.typed;
  }
}

TEST_F(PromptLineTest, InsertModeShowsTheHalfBlockCursor) {
  // Left puts the cursor on "c" in column 5, so the "b" goes in before it and the cursor moves on
  // to column 6 with "c" still behind it.
  run.keyboard.Type("ac").Key(kLeft).Key(kIns);
  Wait().Type("b");
  Wait().Key(kEnter);
  EXPECT_EQ(Prompt("Q"), "abc");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (CursorSeen{{1, 5}, true, CursorShape::HalfBlock}));
  EXPECT_EQ(seen[1], (CursorSeen{{1, 6}, true, CursorShape::HalfBlock}));
}

TEST_F(PromptLineTest, LongReplyWrapsOverTwoRowsAndTheCursorCrossesRows) {
  const std::string reply(75, 'x');
  // Characters 69 and 70 are "a" and "b", to mark the wrap: "a" must take the last cell of the
  // first row and "b" the first cell of the second.
  run.keyboard.Type(reply.substr(0, 68) + "ab" + reply.substr(70));
  Wait().Key(kHome);
  Wait();
  // From column 12, 69 steps pass columns 12 to 80 and arrive at column 1 of the second row.
  for (int i = 0; i < 69; ++i) run.keyboard.Key(kRight);
  Wait().Key(kLeft);
  Wait().Key(kEnter);
  EXPECT_EQ(Prompt("Directory"), reply.substr(0, 68) + "ab" + reply.substr(70));
  // "Directory? " takes 11 columns: 69 characters on the first row, 6 on the second.
  EXPECT_EQ(run.video.Row(1), "Directory? " + reply.substr(0, 68) + "a");
  EXPECT_EQ(run.video.Row(2), "b" + reply.substr(70));
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].at, (CellPos{2, 7}));   // behind the last character
  EXPECT_EQ(seen[1].at, (CellPos{1, 12}));  // Home
  EXPECT_EQ(seen[2].at, (CellPos{2, 1}));   // right from the last column
  EXPECT_EQ(seen[3].at, (CellPos{1, 80}));  // left from column 1
  EXPECT_EQ(run.console.State().cursorRow, 3);
}

TEST_F(PromptLineTest, ShorterLineIsBlankedOverItsLeftOverCells) {
  // Behind "Q? " 77 characters fit on the first row, so 3 go to the second. Del leaves 79 in all,
  // and the third cell of the second row has to be blanked.
  run.keyboard.Type(std::string(80, 'x'));
  Wait().Key(kHome).Key(kDel);
  Wait().Then([this] {
    EXPECT_EQ(run.video.Row(1), "Q? " + std::string(77, 'x'));
    // With true, Row gives the full width including trailing blanks, so the check covers all 80
    // cells.
    EXPECT_EQ(run.video.Row(2, true), "xx" + std::string(78, ' '));
  });
  // Esc empties the reply, so both rows must lose their characters while the prompt stays.
  run.keyboard.Key(kEsc);
  Wait().Then([this] {
    EXPECT_EQ(run.video.Row(1, true), "Q? " + std::string(77, ' '));
    EXPECT_EQ(run.video.Row(2, true), std::string(80, ' '));
  });
  run.keyboard.Key(kEnter);
  EXPECT_EQ(Prompt("Q"), "");
  EXPECT_EQ(seen.back().at, (CellPos{1, 4}));
}

TEST_F(PromptLineTest, ShowsTheEditInTheCurrentColour) {
  run.console.SetColour(14, 1);
  run.keyboard.Type("ab");
  Wait().Key(kBackspace).Key(kEnter);
  EXPECT_EQ(Prompt("Q"), "a");
  // The background is in the upper four bits and the foreground in the lower: 1 * 16 + 14 is 0x1E.
  // The cell blanked by Backspace must keep this colour too.
  EXPECT_EQ(run.video.At(1, 4).attribute, 0x1E);
  EXPECT_EQ(run.video.At(1, 5).character, ' ');
  EXPECT_EQ(run.video.At(1, 5).attribute, 0x1E);
}

TEST_F(PromptLineTest, RefusedReplyIsAskedAgainAfterRedoFromStart) {
  // A comma outside quotes makes two fields where one is asked for, so the reply is refused.
  run.keyboard.Type("y,n").Key(kEnter);
  Wait().Type("ok").Key(kEnter);
  EXPECT_EQ(Prompt("Q"), "ok");
  EXPECT_EQ(run.video.Row(1), "Q? y,n");
  // Enter ends the reply's row and the message begins with a line end of its own, which leaves
  // this row empty.
  EXPECT_EQ(run.video.Row(2), "");
  EXPECT_EQ(run.video.Row(3), "Redo from start");
  EXPECT_EQ(run.video.Row(4), "Q? ok");
  // The new read starts afresh: an empty line, overwrite mode.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], (CursorSeen{{4, 4}, true, CursorShape::Underline}));
}

TEST_F(PromptLineTest, InsertModeDoesNotSurviveRedoFromStart) {
  run.keyboard.Key(kIns).Type("a,b").Key(kEnter);
  // This Wait stands behind the refused reply, so the one cursor noted is that of the second read.
  Wait().Type("c").Key(kEnter);
  EXPECT_EQ(Prompt("Q"), "c");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].shape, CursorShape::Underline);
}

TEST_F(PromptLineTest, PromptEndingAtTheRightEdgeStartsTheReplyOnTheNextRow) {
  // With "? " the prompt is exactly 80 columns wide, so no cell of its row is left for the reply.
  const std::string prompt(78, 'p');
  Wait().Type("abc");
  Wait().Key(kEnter);
  EXPECT_EQ(Prompt(prompt), "abc");
  EXPECT_EQ(run.video.Row(1, true), prompt + "? ");
  EXPECT_EQ(run.video.Row(2), "abc");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].at, (CellPos{2, 1}));
  EXPECT_EQ(seen[1].at, (CellPos{2, 4}));
  EXPECT_EQ(run.console.State().cursorRow, 3);
}

TEST_F(PromptLineTest, TypingOneCharacterAtTheEndWritesOneCell) {
  int writes = 0;
  int flushes = 0;
  // Idle lets the three characters be placed before the counters are read, so their writes do not
  // count towards the "d".
  run.keyboard.Type("abc").Idle().Then([&] {
    writes = run.video.cellWrites;
    flushes = run.video.flushes;
  });
  run.keyboard.Type("d").Idle().Then([&] {
    // The variables held the totals from before the "d"; from here they hold what that one key
    // added.
    writes = run.video.cellWrites - writes;
    flushes = run.video.flushes - flushes;
  });
  run.keyboard.Key(kEnter);
  EXPECT_EQ(Prompt("Q"), "abcd");
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(flushes, 1);
}

TEST_F(PromptLineTest, UpAndDownBeepAndChangeNothing) {
  // Neither key has a use while a reply is typed. The two beeps are one for each of them.
  run.keyboard.Type("ab").Key(Extended(scan::kUp)).Key(Extended(scan::kDown)).Key(kEnter);
  EXPECT_EQ(Prompt("Q"), "ab");
  EXPECT_EQ(run.video.beeps, 2);
}

TEST_F(PromptLineTest, The256thCharacterBeeps) {
  // Fills the reply to its limit of 255 characters. The "y" behind it is refused with a beep and
  // must not replace the last "z".
  run.keyboard.Type(std::string(255, 'z'));
  Wait().Type("y").Key(kEnter);
  EXPECT_EQ(Prompt("Q"), std::string(255, 'z'));
  EXPECT_EQ(run.video.beeps, 1);
}

TEST_F(PromptLineTest, FunctionKeyLineOnTheLastRowLastsBetweenReads) {
  run.console.SetColour(10, 0);
  run.keyboard.Type("ab").Key(kCtrlT);
  // Enter ends this read with the line still switched on, so the checks below look at it between
  // two reads.
  Wait().Key(kEnter);
  EXPECT_EQ(Prompt("Q"), "ab");
  EXPECT_EQ(run.video.Row(25),
            "1       2       3       4       5       6       7       8       9       10");
  // Foreground 10 on background 0 gives attribute 10, so the labels take the current colour.
  EXPECT_EQ(run.video.At(25, 1).attribute, 10);
  EXPECT_EQ(run.video.Row(1), "Q? ab");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].at, (CellPos{1, 6}));  // the cursor stays at the reply

  run.keyboard.Key(kCtrlT).Key(kEnter);  // the next read switches it off
  EXPECT_EQ(Prompt("Q"), "");
  EXPECT_EQ(run.video.Row(25), "");
}

class PromptLine40Test : public PromptLineTest {
 protected:
  PromptLine40Test() : PromptLineTest({40, 25}) {}
};

TEST_F(PromptLine40Test, FunctionKeyLineHasFiveLabels) {
  run.keyboard.Key(kCtrlT).Key(kEnter);
  Prompt("Q");
  // Each label takes 8 columns, so five fill the 40 columns, where the 80 columns of the wider
  // screen hold ten.
  EXPECT_EQ(run.video.Row(25, true), "1       2       3       4       5       ");
}

class PromptLineAtBottomTest : public PromptLineTest {
 protected:
  // Row 24 is the last one that scrolls, as row 25 is kept for the function key line. A reply that
  // needs another row therefore moves everything up.
  PromptLineAtBottomTest() : PromptLineTest({80, 25}, {24, 1}) {}
};

TEST_F(PromptLineAtBottomTest, ReplyWrappingBelowTheWindowScrollsAndIsEditedInPlace) {
  // 77 of the 80 characters fit behind "Q? " on row 24. The other 3 wrap, which moves the start of
  // the reply up to row 23.
  run.keyboard.Type(std::string(79, 'a') + "b");
  Wait().Key(kHome).Key(kDel);
  Wait().Key(kEnter);
  EXPECT_EQ(Prompt("Q"), std::string(78, 'a') + "b");
  // The reply started on row 24; the wrap scrolled it up by one row, and by one more for the
  // line end after it.
  EXPECT_EQ(run.video.Row(22), "Q? " + std::string(77, 'a'));
  EXPECT_EQ(run.video.Row(23), "ab");
  EXPECT_EQ(run.video.Row(24), "");
  ASSERT_EQ(seen.size(), 2u);
  // The three wrapped characters stand in columns 1 to 3 of row 24. Home then has to find the
  // reply's start on its new row, 23, not where it was first typed.
  EXPECT_EQ(seen[0].at, (CellPos{24, 4}));
  EXPECT_EQ(seen[1].at, (CellPos{23, 4}));
}

TEST_F(PromptLineAtBottomTest, ReplyFillingTheBottomRowPutsTheCursorOnANewRow) {
  // With the 3 columns of "Q? " the reply ends exactly in column 80, so the cursor behind it has
  // no cell left on that row.
  run.keyboard.Type(std::string(77, 'a'));
  Wait().Key(kBackspace);
  Wait().Key(kEnter);
  EXPECT_EQ(Prompt("Q"), std::string(76, 'a'));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].at, (CellPos{24, 1}));   // the window scrolled to give the cursor a row
  EXPECT_EQ(seen[1].at, (CellPos{23, 80}));  // back on the reply's row
  // The row won by the scroll takes the line end after Enter, so the reply is not moved up a
  // second time.
  EXPECT_EQ(run.video.Row(23), "Q? " + std::string(76, 'a'));
}

TEST_F(PromptLineTest, CtrlCMovesToTheEndOfTheReplyThenBreaks) {
  // Two steps left put the cursor inside the reply, so a break that did not move it first would be
  // written over the last letters.
  run.keyboard.Type("C:\\GAMES").Key(kLeft).Key(kLeft).Type("\x03").Idle().Type("k");
  Prompt("Directory (or Ctrl-C to quit):");
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.exitStatus, 0);
  // The prompt with its "? " takes 32 columns and the reply 8, so the place behind the reply is
  // column 41.
  EXPECT_EQ(run.video.Row(1), "Directory (or Ctrl-C to quit):? C:\\GAMES");
  EXPECT_EQ(run.video.cursor, (CellPos{1, 41}));  // where "*Break*" is written
  EXPECT_EQ(run.dos.plain, "*Break*\r\nHit any key to return to system\r\n");
}

TEST_F(PromptLineTest, CtrlCPlacesThePendingCharactersFirst) {
  // No Idle separates the letters from the Ctrl-C, so they may still be waiting to be placed when
  // it arrives. They must reach the screen before the break.
  run.keyboard.Type("ab\x03").Idle().Type("k");
  Prompt("Q");
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.video.Row(1), "Q? ab");
  EXPECT_EQ(run.video.cursor, (CellPos{1, 6}));
}

TEST_F(PromptLineTest, BreakKeyWhileWaitingBreaksWhereTheCursorStands) {
  // Unlike Ctrl-C, the break key leaves the cursor alone: behind "abcd" it was in column 8, and
  // two steps left make it 6.
  run.keyboard.Type("abcd").Key(kLeft).Key(kLeft).Idle().Key(CtrlKey(scan::kScrollLockOrBreak));
  run.keyboard.Idle().Type("k");
  Prompt("Q");
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.video.cursor, (CellPos{1, 6}));
  EXPECT_EQ(run.dos.plain.substr(0, 7), "*Break*");
}

TEST_F(PromptLineTest, OutOfStringSpaceIsReportedAndTheQuestionAskedAgain) {
  int stores = 0;
  // This reader has its own storing function in place of the console's. Its first call throws, the
  // read turns that into the message and asks again, and the second call succeeds.
  console::PromptReader reader(run.console.Prompting(), [&](std::string_view value) -> std::string {
    if (++stores == 1) throw std::bad_alloc();
    return std::string(value);
  });
  run.keyboard.Type("abc").Key(kEnter).Type("abc").Key(kEnter);
  EXPECT_EQ(reader.PromptLine("Q"), "abc");
  EXPECT_EQ(run.video.Row(1), "Q? abc");
  EXPECT_EQ(run.video.Row(2), "");
  EXPECT_EQ(run.video.Row(3), "Out of string space");
  EXPECT_EQ(run.video.Row(4), "Redo from start");
  EXPECT_EQ(run.video.Row(5), "Q? abc");
}

TEST_F(PromptLineTest, PrinterCopyGetsTheReplyOnlyOnEnter) {
  // Ctrl-PrtSc at the first prompt switches the copy on while the read waits.
  run.keyboard.Key(CtrlKey(scan::kPrtScOrPadStar)).Type("abc");
  Wait().Then([this] { EXPECT_EQ(run.dos.printer, ""); });
  // Left puts the cursor on "e" and Backspace removes the "d" before it. The printer must get the
  // edited reply and no trace of the "d".
  run.keyboard.Key(kEnter).Type("de").Key(kLeft).Key(kBackspace).Key(kEnter);
  EXPECT_EQ(Prompt("One"), "abc");
  EXPECT_EQ(Prompt("Two"), "e");
  EXPECT_EQ(run.dos.printer, "abc\r\nTwo? e\r\n");
  EXPECT_EQ(run.video.Row(2), "Two? e");
}

// The copy switched off while the reply's copy waits for a full printer: the rest of the reply
// is not copied (nor does it start a copy of its own), and the read ends as always.
TEST_F(PromptLineTest, PrinterCopySwitchedOffInTheMiddleOfTheReply) {
  run.keyboard.Key(CtrlKey(scan::kPrtScOrPadStar)).Type("abcdef").Key(kEnter);
  run.dos.printerRoom = 3;
  run.dos.whilePrinterWaits = [this] { run.console.KeyboardWatch(CtrlKey(scan::kPrtScOrPadStar)); };
  EXPECT_EQ(Prompt("One"), "abcdef");
  EXPECT_EQ(run.dos.printer, "abc");
  EXPECT_EQ(run.dos.printerWaits, 1);
  EXPECT_FALSE(run.console.State().printerEcho);
  EXPECT_EQ(run.video.Row(1), "One? abcdef");
}

// Programs whose standard input or output is redirected: the frame decides that at start.
void ReadThreeReplies(Console& console) {
  std::string replies;
  // The brackets make empty replies and stray blanks visible in the final line.
  for (const char* prompt : {"A", "B", "C"}) replies += "[" + console.PromptLine(prompt) + "]";
  console.PrintLine(replies);
  console.EndProgram(EndReason::Plain);
}

struct RedirectedRun : ProgramRun {
  // The handles are set here, before Start, because StartProgram is where the redirection is
  // decided.
  RedirectedRun(bool stdinIsConsole, bool stdoutIsConsole, std::string input = "") {
    dos.stdinIsConsole = stdinIsConsole;
    dos.stdoutIsConsole = stdoutIsConsole;
    dos.stdinBytes = std::move(input);
  }
  void Start() {
    // Do catches the end of the program but not a script that runs out, so a test must supply
    // enough keys for its replies.
    Do([this] { console.StartProgram(ReadThreeReplies); });
  }
};

struct StdinCase {
  const char* name;
  std::string input;
  std::string output;
};

// Lets the framework name a case in its messages instead of dumping the structure.
void PrintTo(const StdinCase& c, std::ostream* out) {
  *out << c.name;
}

class RedirectedInputTest : public ::testing::TestWithParam<StdinCase> {};

TEST_P(RedirectedInputTest, BytesActAsKeysAndOutputGetsEachReplyWithItsLineEnd) {
  RedirectedRun run(false, false, GetParam().input);
  run.Start();
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.dos.output, GetParam().output);
  // Neither standard handle is the console: the screen is not touched at all.
  EXPECT_EQ(run.video.cellWrites, 0);
  EXPECT_EQ(run.video.cursor, (CellPos{1, 1}));
  EXPECT_FALSE(run.video.cursorVisible);
}

// A line feed directly behind a carriage return belongs to it; any other one ends a line by
// itself. So "\n\r" gives two line ends, and "\r\n\n" gives one line end and then an empty reply.
// In RefusedLine the first prompt uses up two lines, which is why that input has four.
INSTANTIATE_TEST_SUITE_P(
    LineEnds, RedirectedInputTest,
    ::testing::Values(
        StdinCase{"CrLf", "abc\r\ndef\r\nghi\r\n",
                  "A? abc\r\nB? def\r\nC? ghi\r\n[abc][def][ghi]\r\n"},
        StdinCase{"LoneLf", "abc\ndef\nghi\n", "A? abc\r\nB? def\r\nC? ghi\r\n[abc][def][ghi]\r\n"},
        StdinCase{"LoneCr", "abc\rdef\rghi\r", "A? abc\r\nB? def\r\nC? ghi\r\n[abc][def][ghi]\r\n"},
        StdinCase{"EmptyLines", "\r\n\r\r\n", "A? \r\nB? \r\nC? \r\n[][][]\r\n"},
        StdinCase{"LfThenCrIsTwoLineEnds", "a\n\rb\r", "A? a\r\nB? \r\nC? b\r\n[a][][b]\r\n"},
        StdinCase{"LfAfterCrLf", "a\r\n\nb\r", "A? a\r\nB? \r\nC? b\r\n[a][][b]\r\n"},
        StdinCase{"EditingBytes", "ab\bc\r\tx\r\x1bq\r",
                  "A? ac\r\nB?         x\r\nC? q\r\n[ac][x][q]\r\n"},
        StdinCase{
            "RefusedLine", "a,b\r\"a,b\"\rc\rd\r",
            "A? a,b\r\n\r\nRedo from start\r\nA? \"a,b\"\r\nB? c\r\nC? d\r\n[a,b][c][d]\r\n"}),
    [](const ::testing::TestParamInfo<StdinCase>& p) { return std::string(p.param.name); });

const std::string kEndOfInputReport =
    "\r\nInput past end of file in line No line number in module RFLD     at address ";

TEST(RedirectedInput, EndBeforeTheLineEndsIsAFatalError62) {
  for (const std::string input : {"", "abc", "abc\r\n"}) {
    RedirectedRun run(false, false, input);
    run.Start();
    ASSERT_TRUE(run.ended) << input;
    EXPECT_EQ(run.exitStatus, 0);
    // An unfinished "abc" leaves the same output as no input, because a reply goes to the stream
    // only when its line ends. With "abc\r\n" the first prompt is answered and the second one
    // fails.
    const std::string before = input.empty() || input == "abc" ? "A? " : "A? abc\r\nB? ";
    ASSERT_EQ(run.dos.output.substr(0, before.size() + kEndOfInputReport.size()),
              before + kEndOfInputReport);
    // Four hexadecimal digits, a colon, four more, the line end; no key wait.
    EXPECT_EQ(run.dos.output.size(), before.size() + kEndOfInputReport.size() + 11) << input;
    EXPECT_EQ(run.dos.output.substr(run.dos.output.size() - 2), "\r\n");
  }
}

TEST(RedirectedInput, BytesAreShownOnTheScreenAsIfTyped) {
  // The backspace removes the "x" on the screen as well. The quotes of the third reply stay
  // visible in its row but are gone from the value printed in brackets.
  RedirectedRun run(false, true, "abx\bc\rdef\r\n\"g\"\r\n");
  run.Start();
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.video.Row(1), "A? abc");
  EXPECT_EQ(run.video.Row(2), "B? def");
  EXPECT_EQ(run.video.Row(3), "C? \"g\"");
  EXPECT_EQ(run.video.Row(4), "[abc][def][g]");
  EXPECT_EQ(run.dos.output, "");
}

TEST(RedirectedInput, GroupsArePlacedOnlyWhenFullOrBeforeAnotherByte) {
  // 260 characters: fifteen groups of 16 fit, the sixteenth would pass 255 and is refused whole,
  // the last four are placed before the carriage return.
  RedirectedRun run(false, false, std::string(260, 'z') + "\rb\rc\r");
  run.Start();
  ASSERT_TRUE(run.ended);
  // Fifteen groups make 240 characters, and a sixteenth would make 256. The last four still fit
  // and bring the reply to 244, between the 3 characters of the prompt and the line end.
  EXPECT_EQ(run.dos.output.substr(0, 3 + 244 + 2), "A? " + std::string(244, 'z') + "\r\n");
  // The refused group beeps once as a whole, not once for each of its 16 characters.
  EXPECT_EQ(run.video.beeps, 1);
}

TEST(RedirectedInput, KeyboardIsNotPolledWhileReading) {
  RedirectedRun run(false, true, "a\rb\rc\r");
  // This key would break the program if the keyboard were polled. It must still be in the script
  // at the end, which ScriptDone shows below.
  run.keyboard.Key(CtrlKey(scan::kScrollLockOrBreak));
  run.Start();
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.dos.plain, "");  // no "*Break*": the program ended after its three replies
  EXPECT_FALSE(run.keyboard.ScriptDone());
}

TEST(RedirectedInput, CtrlCByteBreaksBehindTheReplyWithoutKeyWait) {
  // The bytes behind the Ctrl-C must not be added to the reply.
  RedirectedRun run(false, true, "ab\x03zz\r");
  run.Start();
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.video.Row(1), "A? ab");
  EXPECT_EQ(run.video.cursor, (CellPos{1, 6}));
  // The exact comparison shows that no request for a key follows the break when the input is
  // redirected.
  EXPECT_EQ(run.dos.plain, "*Break*");
}

TEST(RedirectedOutput, PromptAndReplyGoToTheStreamAndTheReplyIsTypedOnTheScreen) {
  RedirectedRun run(true, false);
  run.keyboard.Type("a,b").Idle().Then([&] {
    EXPECT_EQ(run.dos.output, "A? ");  // nothing of the reply while it is typed
    EXPECT_EQ(run.video.Row(1), "a,b");
    EXPECT_TRUE(run.video.cursorVisible);
  });
  // The "z" overwrites the "y" after Left, which gives "xz". The stream gets the last reply with
  // its blanks, while the value loses them.
  run.keyboard.Key(kEnter).Type("xy").Key(kLeft).Type("z").Key(kEnter).Key(kEnter).Type("  q  ");
  run.keyboard.Key(kEnter);
  run.Start();
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.dos.output,
            "A? a,b\r\n\r\nRedo from start\r\nA? xz\r\nB? \r\nC?   q  \r\n[xz][][q]\r\n");
  // On the screen each reply ended its row.
  EXPECT_EQ(run.video.Row(1), "a,b");
  // The prompts go to the stream and take no columns on the screen, so the replies start in column
  // 1.
  EXPECT_EQ(run.video.Row(2), "xz");
  EXPECT_EQ(run.video.Row(3), "");
  EXPECT_EQ(run.video.Row(4), "  q");
  // Four Enters lead from row 1 to row 5; the message and the final line went to the stream and
  // move nothing here.
  EXPECT_EQ(run.console.State().cursorRow, 5);
}

}  // namespace
}  // namespace renfold::test
