#include "console/host/terminal/terminal_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/unit/terminal_sequences.h"

namespace renfold::host::terminal {
namespace {

using test::Cup;
using test::Sgr;

const std::string kEsc = "\x1b";

std::string Blanks(int count) {
  return std::string(static_cast<std::size_t>(count), ' ');
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// ---------------------------------------------------------------------------------------------
// The screen as terminal sequences.

class TerminalScreenTest : public ::testing::Test {
 protected:
  TerminalScreen Make(ScreenSize terminal = {80, 25}, TerminalTraits traits = {.utf8 = true}) {
    return TerminalScreen(terminal, traits,
                          [this](std::string_view bytes) { writes.emplace_back(bytes); });
  }

  // Flushes and returns what the flush wrote.
  std::string Flushed(TerminalScreen& screen) {
    writes.clear();
    screen.Flush();
    std::string all;
    for (const std::string& w : writes) all += w;
    return all;
  }

  // Brings the screen past its first output, with light grey on black in force.
  void Start(TerminalScreen& screen) {
    screen.WriteCells({25, 80}, " ", 7);
    Flushed(screen);
  }

  std::vector<std::string> writes;
};

TEST_F(TerminalScreenTest, FirstOutputTurnsAutowrapOffAndHidesTheCursor) {
  TerminalScreen screen = Make();
  screen.WriteCells({3, 5}, "Hi", 7);
  EXPECT_EQ(Flushed(screen), "\x1b[?7l\x1b[?25l" + Cup(3, 5) + Sgr(7) + "Hi");
  screen.WriteCells({3, 7}, "!", 7);
  EXPECT_EQ(Flushed(screen), "!");  // no repeated modes, no repositioning, no SGR
}

TEST_F(TerminalScreenTest, NothingIsSentBeforeTheFirstOperation) {
  TerminalScreen screen = Make();
  EXPECT_EQ(Flushed(screen), "");
  EXPECT_TRUE(writes.empty());
  EXPECT_EQ(screen.RestoreSequence(), "");
  EXPECT_EQ(screen.ResumeSequence(), "");
  screen.Restore();
  EXPECT_TRUE(writes.empty());
}

TEST_F(TerminalScreenTest, SgrOnlyWhenTheAttributeChanges) {
  TerminalScreen screen = Make();
  Start(screen);
  screen.WriteCells({1, 1}, "ab", 7);
  screen.WriteCells({1, 3}, "cd", 7);
  screen.WriteCells({1, 5}, "e", 0x1E);
  screen.WriteCells({1, 6}, "f", 0x1E);
  screen.WriteCells({1, 7}, "g", 7);
  EXPECT_EQ(Flushed(screen), Cup(1, 1) + "abcd" + Sgr(0x1E) + "ef" + Sgr(7) + "g");
}

TEST_F(TerminalScreenTest, CellsAreSentAsGlyphs) {
  TerminalScreen utf8 = Make({80, 25}, {.utf8 = true});
  Start(utf8);
  utf8.WriteCells({2, 1},
                  "\x01\xC4\xDB"
                  "a",
                  7);
  EXPECT_EQ(Flushed(utf8), Cup(2, 1) + "\u263A\u2500\u2588a");

  TerminalScreen ascii = Make({80, 25}, {});
  Start(ascii);
  ascii.WriteCells({2, 1},
                   "\x01\xC4\xDB"
                   "a",
                   7);
  EXPECT_EQ(Flushed(ascii), Cup(2, 1) + "???a");
  EXPECT_EQ(ascii.Cells().At(2, 2).character, 0xC4);  // the copy keeps the byte itself
}

TEST_F(TerminalScreenTest, TrueColourTraitSendsPaletteColours) {
  TerminalScreen screen = Make({80, 25}, {.trueColour = true, .utf8 = true});
  screen.WriteCells({1, 1}, "x", 0x4E);
  EXPECT_NE(Flushed(screen).find("\x1b[0;38;2;255;255;85;48;2;170;0;0mx"), std::string::npos);
}

TEST_F(TerminalScreenTest, ScrollUsesTheRegionAndDrawsTheNewRowExplicitly) {
  TerminalScreen screen = Make();
  Start(screen);
  screen.WriteCells({2, 1}, "second", 7);
  screen.WriteCells({25, 1}, "1Help", 0x70);
  Flushed(screen);

  screen.ScrollUp(1, 24, 0x1F);
  EXPECT_EQ(Flushed(screen), "\x1b[1;24r" + Cup(24, 1) + kEsc + "D" + Sgr(0x1F) + Blanks(80));
  // The region is set already; the colours are in force.
  screen.ScrollUp(1, 24, 0x1F);
  EXPECT_EQ(Flushed(screen), Cup(24, 1) + kEsc + "D" + Blanks(80));

  const ScreenCells& cells = screen.Cells();
  EXPECT_EQ(cells.RowText(23), Blanks(80));
  EXPECT_EQ(cells.At(24, 1), (Cell{' ', 0x1F}));
  EXPECT_EQ(cells.At(23, 80), (Cell{' ', 0x1F}));
  EXPECT_EQ(cells.RowText(25).substr(0, 5), "1Help");  // the bottom row never moves
  screen.ScrollUp(1, 24, 7);
  EXPECT_EQ(screen.Cells().RowText(1), Blanks(80));
}

TEST_F(TerminalScreenTest, ScrolledTextMovesUpInTheCellCopy) {
  TerminalScreen screen = Make();
  screen.WriteCells({2, 1}, "second", 0x0E);
  screen.WriteCells({3, 1}, "third", 7);
  screen.ScrollUp(1, 24, 7);
  EXPECT_EQ(screen.Cells().RowText(1).substr(0, 6), "second");
  EXPECT_EQ(screen.Cells().At(1, 1).attribute, 0x0E);
  EXPECT_EQ(screen.Cells().RowText(2).substr(0, 5), "third");
}

TEST_F(TerminalScreenTest, ModeSwitchClearsAndDrawsTheScreenFromTheTopLeftCorner) {
  TerminalScreen screen = Make({60, 20});
  screen.SetTextMode({80, 25});
  std::string expected = "\x1b[?7l\x1b[?25l\x1b[0m\x1b[H\x1b[2J" + Sgr(7) + Blanks(60);
  for (int row = 2; row <= 20; ++row) expected += Cup(row, 1) + Blanks(60);
  EXPECT_EQ(Flushed(screen), expected);
  EXPECT_EQ(screen.Cells().Size(), (ScreenSize{80, 25}));
  EXPECT_EQ(screen.Cells().At(25, 80), (Cell{' ', 7}));
}

TEST_F(TerminalScreenTest, ModeSwitchForgetsWhatWasWritten) {
  TerminalScreen screen = Make({40, 25});
  screen.WriteCells({1, 1}, "old", 0x1F);
  screen.SetTextMode({40, 25});
  EXPECT_EQ(screen.Cells().RowText(1), Blanks(40));
  EXPECT_EQ(screen.Cells().At(1, 1).attribute, 7);
}

TEST_F(TerminalScreenTest, CellsOutsideASmallerTerminalAreKeptButNotDrawn) {
  TerminalScreen screen = Make({60, 20});
  screen.SetTextMode({80, 25});
  Flushed(screen);

  screen.WriteCells({10, 55}, "0123456789", 7);
  EXPECT_EQ(Flushed(screen), Cup(10, 55) + "012345");
  screen.WriteCells({22, 1}, "zzz", 7);
  screen.WriteCells({5, 61}, "yyy", 7);
  EXPECT_EQ(Flushed(screen), "");
  EXPECT_EQ(screen.Cells().RowText(10).substr(54, 10), "0123456789");
  EXPECT_EQ(screen.Cells().RowText(22).substr(0, 3), "zzz");

  // A placement beyond the right edge stays on it.
  screen.PlaceCursor({10, 70});
  EXPECT_EQ(Flushed(screen), Cup(10, 60));
}

TEST_F(TerminalScreenTest, ScrollOnASmallerTerminalBringsTheHiddenRowIntoView) {
  TerminalScreen screen = Make({80, 20});
  screen.SetTextMode({80, 25});
  screen.WriteCells({21, 1}, "row 21", 0x0A);
  Flushed(screen);

  screen.ScrollUp(1, 24, 7);
  EXPECT_EQ(Flushed(screen),
            "\x1b[1;20r" + Cup(20, 1) + kEsc + "D" + Sgr(0x0A) + "row 21" + Sgr(7) + Blanks(74));
}

TEST_F(TerminalScreenTest, ScrollOfARegionOutsideTheTerminalDrawsNothing) {
  TerminalScreen screen = Make({80, 10});
  screen.SetTextMode({80, 25});
  Flushed(screen);
  screen.ScrollUp(12, 24, 7);
  EXPECT_EQ(Flushed(screen), "");
}

TEST_F(TerminalScreenTest, CursorShapeAndVisibilityOnlyOnChange) {
  TerminalScreen screen = Make();
  Start(screen);
  struct Step {
    std::optional<CursorShape> show;  // nothing: hide
    std::string bytes;
  };
  const Step steps[] = {
      {CursorShape::Underline, "\x1b[3 q\x1b[?25h"},
      {CursorShape::Underline, ""},
      {CursorShape::HalfBlock, "\x1b[1 q"},
      {std::nullopt, "\x1b[?25l"},
      {std::nullopt, ""},
      {CursorShape::HalfBlock, "\x1b[?25h"},
      {CursorShape::Underline, "\x1b[3 q"},
  };
  for (const Step& step : steps) {
    if (step.show) {
      screen.ShowCursor(*step.show);
    } else {
      screen.HideCursor();
    }
    EXPECT_EQ(Flushed(screen), step.bytes);
  }
}

TEST_F(TerminalScreenTest, OnlyTheLastPlacementBeforeAFlushIsSent) {
  TerminalScreen screen = Make();
  Start(screen);
  screen.PlaceCursor({5, 5});
  screen.PlaceCursor({6, 6});
  EXPECT_EQ(Flushed(screen), Cup(6, 6));
  EXPECT_EQ(Flushed(screen), "");

  // The terminal's cursor already stands where the placement wants it after a write.
  screen.WriteCells({6, 6}, "x", 7);
  screen.PlaceCursor({6, 7});
  EXPECT_EQ(Flushed(screen), "x");

  // A write elsewhere moves the terminal's cursor; the placement puts it back.
  screen.WriteCells({1, 1}, "y", 7);
  EXPECT_EQ(Flushed(screen), Cup(1, 1) + "y" + Cup(6, 7));
}

TEST_F(TerminalScreenTest, MovesAlongARowTakeTheShortestForm) {
  struct Move {
    int to;
    std::string bytes;
  };
  const Move moves[] = {
      {10, "\b"},    {12, "\x1b[C"},   {13, "\x1b[2C"}, {5, "\x1b[6D"},
      {1, "\x1b[G"}, {80, "\x1b[69C"}, {2, "\x1b[9D"},  {11, ""},
  };
  for (const Move& move : moves) {
    TerminalScreen screen = Make();
    Start(screen);
    screen.WriteCells({3, 10}, "x", 7);  // the cursor stands in column 11 after it
    Flushed(screen);
    screen.PlaceCursor({3, move.to});
    EXPECT_EQ(Flushed(screen), move.bytes) << move.to;
  }
  // Another row, or a cursor whose column is not known: the absolute position.
  TerminalScreen screen = Make();
  Start(screen);
  screen.WriteCells({3, 10}, "x", 7);
  screen.PlaceCursor({4, 11});
  EXPECT_EQ(Flushed(screen), Cup(3, 10) + "x" + Cup(4, 11));
  screen.WriteCells({4, 80}, "y", 7);
  screen.PlaceCursor({4, 79});
  EXPECT_EQ(Flushed(screen),
            "\x1b[69C"
            "y" +
                Cup(4, 79));
}

// The key at a prompt: the cursor shown at the end of the reply, hidden while the key acts, shown
// again where the reply now ends.
class CursorAtAPrompt : public TerminalScreenTest {
 protected:
  // The blanks behind the reply are the program's, so that the cursor keeps one colour.
  void SetUp() override {
    Start(screen_);
    screen_.WriteCells({5, 1}, "Directory? ab" + Blanks(10), 7);
    screen_.PlaceCursor({5, 14});
    screen_.ShowCursor(CursorShape::Underline);
    Flushed(screen_);
  }
  // The edit happens between the hide and the show, as the prompted read does it.
  std::string Key(const std::function<void(TerminalScreen&)>& edit, CellPos end) {
    screen_.HideCursor();
    edit(screen_);
    screen_.PlaceCursor(end);
    screen_.ShowCursor(CursorShape::Underline);
    return Flushed(screen_);
  }
  TerminalScreen screen_ = Make();
};

TEST_F(CursorAtAPrompt, ACharacterTypedAtTheEndIsOnlyItsGlyph) {
  EXPECT_EQ(Key([](TerminalScreen& s) { s.WriteCells({5, 14}, "c", 7); }, {5, 15}), "c");
  EXPECT_EQ(Key([](TerminalScreen& s) { s.WriteCells({5, 15}, "\x84", 7); }, {5, 16}), "\u00E4");
  EXPECT_EQ(screen_.Cells().RowText(5).substr(0, 15), "Directory? abc\x84");
}

TEST_F(CursorAtAPrompt, BackspaceAtTheEndStepsBackOverABlank) {
  EXPECT_EQ(Key(
                [](TerminalScreen& s) {
                  s.PlaceCursor({5, 13});
                  s.WriteCells({5, 13}, " ", 7);
                },
                {5, 13}),
            "\b \b");
}

TEST_F(CursorAtAPrompt, NothingChangedSendsNothing) {
  EXPECT_EQ(Key([](TerminalScreen&) {}, {5, 14}), "");
  // Insert mode: only the shape changes.
  screen_.HideCursor();
  screen_.ShowCursor(CursorShape::HalfBlock);
  EXPECT_EQ(Flushed(screen_), "\x1b[1 q");
}

TEST_F(CursorAtAPrompt, ACursorThatWouldBeSeenElsewhereIsHiddenFirst) {
  // Inserted before the end: the rest of the line is written again.
  EXPECT_EQ(Key(
                [](TerminalScreen& s) {
                  s.WriteCells({5, 12}, "xab", 7);
                },
                {5, 13}),
            "\x1b[?25l\x1b[2D"
            "xab"
            "\x1b[2D\x1b[?25h");
  // One cell, but elsewhere on the screen.
  EXPECT_EQ(Key(
                [](TerminalScreen& s) {
                  s.WriteCells({25, 1}, "1", 7);
                },
                {5, 13}),
            "\x1b[?25l" + Cup(25, 1) + "1" + Cup(5, 13) + "\x1b[?25h");
  // A scroll, and the cursor hidden when the program goes on without showing it.
  screen_.HideCursor();
  screen_.ScrollUp(1, 24, 7);
  EXPECT_EQ(Flushed(screen_).substr(0, 6), "\x1b[?25l");
  screen_.ShowCursor(CursorShape::Underline);
  Flushed(screen_);
  screen_.HideCursor();
  EXPECT_EQ(Flushed(screen_), "\x1b[?25l");
}

TEST_F(TerminalScreenTest, OneWritePerFlush) {
  TerminalScreen screen = Make();
  for (int column = 1; column <= 80; ++column) {
    screen.WriteCells({1, column}, "x", static_cast<std::uint8_t>(column));
  }
  screen.ScrollUp(1, 24, 7);
  screen.Beep();
  screen.ShowCursor(CursorShape::Underline);
  screen.PlaceCursor({24, 1});
  EXPECT_TRUE(writes.empty());  // nothing before the flush
  screen.Flush();
  EXPECT_EQ(writes.size(), 1u);
  screen.Flush();
  EXPECT_EQ(writes.size(), 1u);  // nothing pending: no write
}

TEST_F(TerminalScreenTest, BeepIsTheBell) {
  TerminalScreen screen = Make();
  Start(screen);
  screen.Beep();
  EXPECT_EQ(Flushed(screen), "\a");
}

TEST_F(TerminalScreenTest, PlainOutputGetsAPlainTerminalAndTheStateIsSentAgainAfter) {
  TerminalScreen screen = Make();
  Start(screen);
  screen.ScrollUp(1, 24, 0x1F);
  screen.PlaceCursor({10, 5});
  writes.clear();
  screen.BeginPlainOutput();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0], "\x1b[1;24r" + Cup(24, 1) + kEsc + "D" + Sgr(0x1F) + Blanks(80) +
                           Cup(10, 5) + "\x1b[0m\0337\x1b[r\0338" + Cup(10, 5) + "\x1b[?7h");

  // Someone else's output moved the cursor: the old placement is not sent again.
  EXPECT_EQ(Flushed(screen), "");
  // Everything the plain state changed is established again.
  screen.WriteCells({11, 1}, "x", 0x1F);
  EXPECT_EQ(Flushed(screen), "\x1b[?7l" + Cup(11, 1) + Sgr(0x1F) + "x");
  screen.ScrollUp(1, 24, 0x1F);
  EXPECT_EQ(Flushed(screen), "\x1b[1;24r" + Cup(24, 1) + kEsc + "D" + Blanks(80));
}

TEST_F(TerminalScreenTest, PlainOutputTwiceInARowSendsThePlainStateOnce) {
  TerminalScreen screen = Make();
  Start(screen);
  screen.BeginPlainOutput();
  writes.clear();
  screen.BeginPlainOutput();
  EXPECT_TRUE(writes.empty());
  screen.Beep();
  screen.BeginPlainOutput();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0], "\x1b[?7l\a\x1b[0m\0337\x1b[r\0338\x1b[?7h");
}

TEST_F(TerminalScreenTest, PlainOutputKeepsTheCursorHidden) {
  TerminalScreen screen = Make();
  Start(screen);
  screen.BeginPlainOutput();
  screen.WriteCells({1, 1}, "x", 7);
  EXPECT_EQ(Count(Flushed(screen), "\x1b[?25"), 0u);
}

TEST_F(TerminalScreenTest, RestoreGivesTheTerminalBackWithTheCursorWhereItStands) {
  TerminalScreen screen = Make();
  Start(screen);
  screen.ShowCursor(CursorShape::HalfBlock);
  screen.PlaceCursor({12, 3});
  writes.clear();
  screen.Restore();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0], "\x1b[1 q\x1b[?25h" + Cup(12, 3) +
                           "\x1b[0 q\x1b[?25h\x1b[0m\0337\x1b[r\0338" + Cup(12, 3) + "\x1b[?7h");
}

TEST_F(TerminalScreenTest, SignalSequencesDescribeTheStateOfTheLastFlush) {
  TerminalScreen screen = Make();
  screen.WriteCells({6, 1}, "ab ", 7);
  screen.ScrollUp(1, 24, 0x1F);
  screen.PlaceCursor({5, 3});
  screen.ShowCursor(CursorShape::HalfBlock);
  Flushed(screen);
  // The cursor has the colour of the blank under it: light grey.
  EXPECT_EQ(screen.ResumeSequence(), "\x1b[?7l\x1b[1;24r" + Cup(5, 3) + Sgr(0x1F) +
                                         "\x1b[1 q\x1b[?25h\x1b]12;#aaaaaa\x1b\\");
  EXPECT_EQ(screen.RestoreSequence(),
            "\x1b]112\x1b\\\x1b[0 q\x1b[?25h\x1b[0m\0337\x1b[r\0338" + Cup(5, 3) + "\x1b[?7h");
  // Each mode on its own, in the order they are taken again.
  const auto modes = screen.Modes();
  EXPECT_EQ(modes[0].take, "\x1b[?7l");
  EXPECT_EQ(modes[0].undo, "\x1b[?7h");
  EXPECT_EQ(modes[1].take, "\x1b[1;24r" + Cup(5, 3));
  EXPECT_EQ(modes[2].undo, "\x1b[0m");
  EXPECT_EQ(modes[3].take, "\x1b[1 q\x1b[?25h");
  EXPECT_EQ(modes[4].take, "\x1b]12;#aaaaaa\x1b\\");
  EXPECT_EQ(modes[4].undo, "\x1b]112\x1b\\");

  screen.HideCursor();
  Flushed(screen);
  EXPECT_EQ(screen.ResumeSequence(), "\x1b[?7l\x1b[1;24r" + Cup(5, 3) + Sgr(0x1F) +
                                         "\x1b[1 q\x1b[?25l\x1b]12;#aaaaaa\x1b\\");
}

TEST_F(TerminalScreenTest, HeadlessKeepsTheCellCopyOnly) {
  TerminalScreen screen({80, 25}, {.utf8 = true}, ByteSink{});
  screen.SetTextMode({40, 25});
  screen.WriteCells({3, 1}, "abc", 0x1E);
  screen.ScrollUp(1, 24, 7);
  screen.ShowCursor(CursorShape::Underline);
  screen.PlaceCursor({2, 4});
  screen.Beep();
  screen.Flush();
  screen.BeginPlainOutput();
  screen.Restore();
  EXPECT_EQ(screen.Cells().Size(), (ScreenSize{40, 25}));
  EXPECT_EQ(screen.Cells().RowText(2).substr(0, 3), "abc");
  EXPECT_EQ(screen.RestoreSequence(), "");
}

// ---------------------------------------------------------------------------------------------
// The cursor's colour: that of the character under it, as on the PC.

const std::string kGreenCursor = "\x1b]12;#55ff55\x1b\\";
const std::string kYellowCursor = "\x1b]12;#ffff55\x1b\\";

TEST_F(TerminalScreenTest, TheVisibleCursorTakesTheForegroundOfItsCell) {
  TerminalScreen screen = Make();
  Start(screen);
  screen.WriteCells({5, 1}, "ab", 0x0A);  // light green
  screen.WriteCells({5, 3}, "c", 0x1E);   // yellow on blue
  Flushed(screen);
  screen.PlaceCursor({5, 1});
  screen.ShowCursor(CursorShape::Underline);
  EXPECT_EQ(Flushed(screen), "\x1b[G\x1b[3 q\x1b[?25h" + kGreenCursor);
  screen.PlaceCursor({5, 2});  // the same colour: nothing more
  EXPECT_EQ(Flushed(screen), "\x1b[C");
  screen.PlaceCursor({5, 3});
  EXPECT_EQ(Flushed(screen), "\x1b[C" + kYellowCursor);
  // Hidden, it keeps its colour until it shows again on another one.
  screen.HideCursor();
  screen.PlaceCursor({5, 1});
  EXPECT_EQ(Count(Flushed(screen), "\x1b]12"), 0u);
  screen.ShowCursor(CursorShape::Underline);
  EXPECT_EQ(Flushed(screen), "\x1b[?25h" + kGreenCursor);
  // A new character under the cursor brings its colour.
  screen.WriteCells({5, 1}, "x", 0x0E);
  screen.PlaceCursor({5, 1});
  EXPECT_EQ(Count(Flushed(screen), kYellowCursor), 1u);
}

TEST_F(TerminalScreenTest, TheCursorColourIsGivenBackAsTheTerminalHadIt) {
  struct Case {
    std::optional<std::string> atStart;
    std::string giveBack;
  };
  const Case cases[] = {
      {std::nullopt, "\x1b]112\x1b\\"},  // the terminal's own
      {"rgb:0000/0000/0000", "\x1b]12;rgb:0000/0000/0000\x1b\\"},
  };
  for (const Case& c : cases) {
    TerminalScreen screen = Make();
    screen.SetCursorColourAtStart(c.atStart);
    Start(screen);
    EXPECT_EQ(Count(screen.RestoreSequence(), "\x1b]"), 0u);  // never set, nothing to give back
    screen.WriteCells({5, 1}, "a", 0x0A);
    screen.PlaceCursor({5, 1});
    screen.ShowCursor(CursorShape::Underline);
    Flushed(screen);
    EXPECT_EQ(Count(screen.RestoreSequence(), c.giveBack), 1u) << screen.RestoreSequence();
    EXPECT_EQ(Count(screen.ResumeSequence(), kGreenCursor), 1u) << screen.ResumeSequence();
    // Plain output keeps the colour where it is; the end gives it back.
    screen.BeginPlainOutput();
    EXPECT_EQ(Count(screen.RestoreSequence(), c.giveBack), 1u);
    writes.clear();
    screen.Restore();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(Count(writes[0], c.giveBack), 1u) << writes[0];
  }
}

// On a cell the program never wrote the terminal's own colours show: the cursor takes the
// terminal's own colour there (the one it answered at start, else OSC 112).
TEST_F(TerminalScreenTest, TheCursorOnACellNeverWrittenHasTheTerminalsOwnColour) {
  struct Case {
    std::optional<std::string> atStart;
    std::string own;
  };
  const Case cases[] = {
      {std::nullopt, "\x1b]112\x1b\\"},
      {"rgb:1111/2222/3333", "\x1b]12;rgb:1111/2222/3333\x1b\\"},
  };
  for (const Case& c : cases) {
    TerminalScreen screen = Make();
    screen.SetCursorColourAtStart(c.atStart);
    Start(screen);
    screen.WriteCells({5, 1}, "ab", 0x0A);
    Flushed(screen);
    // Shown first behind the text: the terminal's own colour is in force already.
    screen.PlaceCursor({5, 3});
    screen.ShowCursor(CursorShape::Underline);
    EXPECT_EQ(Count(Flushed(screen), "\x1b]"), 0u);
    screen.PlaceCursor({5, 2});
    EXPECT_EQ(Flushed(screen), "\b" + kGreenCursor);
    screen.PlaceCursor({5, 3});
    EXPECT_EQ(Flushed(screen), "\x1b[C" + c.own);
    EXPECT_EQ(screen.Modes()[4].take, "");  // nothing to take again after a stop
    screen.PlaceCursor({6, 1});             // a row never written
    EXPECT_EQ(Flushed(screen), Cup(6, 1));
    // A blank the program wrote is its own cell, light grey.
    screen.WriteCells({6, 1}, " ", 7);
    screen.PlaceCursor({6, 1});
    EXPECT_EQ(Count(Flushed(screen), "\x1b]12;#aaaaaa\x1b\\"), 1u);
  }
}

// On a terminal wider than the screen the cursor can stand beyond the screen's last column: its
// colour is the terminal's own there, never read from another cell of the copy (the first of the
// next row, or past the copy's end on the last row).
TEST_F(TerminalScreenTest, TheCursorColourIsReadWithinTheCellCopyOnAWideTerminal) {
  for (const int row : {5, 25}) {
    TerminalScreen screen = Make({100, 25});
    screen.WriteCells({6, 1}, "y", 0x0E);
    screen.WriteCells({row, 80}, "x", 0x0A);  // the cursor stands in column 81 behind it
    screen.ShowCursor(CursorShape::Underline);
    const std::string shown = Flushed(screen);
    EXPECT_EQ(Count(shown, "\x1b]"), 0u) << row << ": " << testing::PrintToString(shown);
    screen.PlaceCursor({row, 80});
    EXPECT_EQ(Count(Flushed(screen), kGreenCursor), 1u) << row;
  }
}

// Restore gives the cursor colour back and forgets it: nothing is left to give back, and a screen
// used again sets the colour anew.
TEST_F(TerminalScreenTest, RestoreForgetsTheCursorColour) {
  TerminalScreen screen = Make();
  Start(screen);
  screen.WriteCells({5, 1}, "a", 0x0A);
  screen.PlaceCursor({5, 1});
  screen.ShowCursor(CursorShape::Underline);
  EXPECT_EQ(Count(Flushed(screen), kGreenCursor), 1u);
  screen.Restore();
  EXPECT_EQ(screen.Modes()[4].take, "");
  EXPECT_EQ(screen.Modes()[4].undo, "");
  screen.PlaceCursor({5, 1});
  screen.ShowCursor(CursorShape::Underline);
  EXPECT_EQ(Count(Flushed(screen), kGreenCursor), 1u);
  EXPECT_EQ(screen.Modes()[4].undo, "\x1b]112\x1b\\");
}

// ---------------------------------------------------------------------------------------------
// Drawn again: after a resize, or after others wrote on the terminal during a stop.

const std::string kClearToEnd = "\x1b[0m\x1b[K";

class RedrawTest : public TerminalScreenTest {
 protected:
  TerminalScreen Linked(ScreenSize start) {
    terminalSize = start;
    TerminalLink link;
    link.send = [this](std::string_view bytes) { writes.emplace_back(bytes); };
    link.askSize = [this] { return std::optional<ScreenSize>(terminalSize); };
    return TerminalScreen(start, {.utf8 = true}, std::move(link));
  }

  // The terminal gets this size, and the screen is drawn again at the next flush.
  std::string Resized(TerminalScreen& screen, ScreenSize size) {
    terminalSize = size;
    screen.RedrawRequested().Set();
    return Flushed(screen);
  }

  ScreenSize terminalSize;
};

// Only the rows the program has written on, each from its first written cell and cleared to its
// end; the terminal is never cleared, so the rows above a start in mid-screen keep the shell's
// text.
TEST_F(RedrawTest, TheWrittenRowsAreDrawnAgainWithinTheNewSize) {
  TerminalScreen screen = Linked({80, 25});
  screen.WriteCells({3, 1}, std::string(80, 'a'), 0x0A);
  screen.WriteCells({4, 70}, "bcd", 0x1E);
  screen.WriteCells({22, 1}, "below", 0x0E);
  Flushed(screen);
  EXPECT_EQ(Flushed(screen), "");  // nothing asked, nothing drawn

  // Rows 1 and 2 were never the program's; row 4's cells and row 22 lie outside the terminal now.
  EXPECT_EQ(Resized(screen, {60, 20}), Cup(3, 1) + Sgr(0x0A) + std::string(60, 'a'));
  EXPECT_EQ(screen.StartSize(), (ScreenSize{80, 25}));  // the PC screen keeps its size
  EXPECT_EQ(Flushed(screen), "");                       // once per request

  // Writes go on within the new size.
  screen.WriteCells({4, 58}, "xyz", 0x0C);
  EXPECT_EQ(Flushed(screen), Cup(4, 58) + Sgr(0x0C) + "xyz");
}

// The cells the program never wrote keep the terminal's own colours (a light background stays
// light beside the text), and what lies before the first written cell of a row (a start behind
// the shell's prompt) is left alone.
TEST_F(RedrawTest, ARedrawShowsTheCellsTheFirstDrawingDid) {
  TerminalScreen screen = Linked({80, 25});
  screen.WriteCells({10, 6}, "Title", 0x09);
  screen.WriteCells({11, 1}, "Directory:", 0x0A);
  screen.WriteCells({12, 1}, "x", 0x0E);
  screen.WriteCells({12, 5}, "y", 0x0E);
  screen.PlaceCursor({14, 1});  // row 13 stays blank: the output passed row 14 only
  screen.PlaceCursor({15, 1});
  const std::string first = Flushed(screen);
  EXPECT_EQ(Count(first, "\x1b[0m"), 0u);

  // The empty rows the output passed are the program's: cleared.
  const std::string again = Resized(screen, {80, 25});
  EXPECT_EQ(again, Cup(10, 6) + Sgr(0x09) + "Title" + kClearToEnd + Cup(11, 1) + Sgr(0x0A) +
                       "Directory:" + kClearToEnd + Cup(12, 1) + Sgr(0x0E) + "x\x1b[0m   " +
                       Sgr(0x0E) + "y" + kClearToEnd + Cup(14, 1) + "\x1b[K" + Cup(15, 1) +
                       "\x1b[K");
  // Wider than the screen: the columns beyond it are cleared, the program's are drawn as before.
  EXPECT_EQ(Resized(screen, {100, 25}), again);
}

// After a mode switch every cell is the program's; beyond its 80 columns the terminal's own.
TEST_F(RedrawTest, AfterAModeSwitchEveryRowIsDrawnWhole) {
  TerminalScreen screen = Linked({100, 30});
  screen.SetTextMode({80, 25});
  screen.WriteCells({1, 1}, "Title", 0x09);
  Flushed(screen);
  const std::string drawn = Resized(screen, {100, 30});
  EXPECT_EQ(Count(drawn, "\x1b[K"), 25u);
  EXPECT_EQ(Count(drawn, Blanks(80) + kClearToEnd), 24u);
  EXPECT_TRUE(drawn.starts_with(Cup(1, 1) + Sgr(0x09) + "Title" + Sgr(7) + Blanks(75) +
                                kClearToEnd + Cup(2, 1) + Sgr(7) + Blanks(80)))
      << drawn;
}

TEST_F(RedrawTest, AVisibleCursorIsHiddenWhileDrawingAndShownInItsPlace) {
  TerminalScreen screen = Linked({80, 25});
  screen.WriteCells({24, 1}, "Directory:", 0x0A);
  screen.PlaceCursor({24, 11});
  screen.ShowCursor(CursorShape::HalfBlock);
  Flushed(screen);
  // The cursor stands behind the drawn cells already.
  EXPECT_EQ(Resized(screen, {80, 24}),
            "\x1b[?25l" + Cup(24, 1) + Sgr(0x0A) + "Directory:" + kClearToEnd + "\x1b[?25h");
  // Smaller than the placement: the cursor stands in the last cell the terminal shows.
  const std::string drawn = Resized(screen, {8, 20});
  EXPECT_NE(drawn.find(Cup(20, 8) + "\x1b[?25h"), std::string::npos) << drawn;
}

// A cursor the program showed without placing it is shown again where it stood, not where the
// drawing ends.
TEST_F(RedrawTest, ACursorShownButNeverPlacedStaysWhereItStood) {
  TerminalScreen screen = Linked({80, 25});
  screen.WriteCells({9, 1}, "de", 0x0E);
  screen.WriteCells({7, 1}, "abc", 0x0A);  // the cursor stands behind it, in column 4
  screen.ShowCursor(CursorShape::Underline);
  Flushed(screen);
  EXPECT_EQ(Resized(screen, {80, 25}), "\x1b[?25l" + Cup(7, 1) + Sgr(0x0A) + "abc" + kClearToEnd +
                                           Cup(9, 1) + Sgr(0x0E) + "de" + kClearToEnd + Cup(7, 4) +
                                           "\x1b[?25h");
}

TEST_F(RedrawTest, ScrollingAfterARedrawSetsTheRegionAgain) {
  TerminalScreen screen = Linked({80, 25});
  screen.ScrollUp(1, 24, 7);
  Flushed(screen);
  screen.RedrawRequested().Set();
  Flushed(screen);
  screen.ScrollUp(1, 24, 7);
  EXPECT_EQ(Count(Flushed(screen), "\x1b[1;24r"), 1u);
}

TEST_F(RedrawTest, NothingBeforeTheFirstOutputAndNothingOverPlainOutput) {
  TerminalScreen screen = Linked({80, 25});
  screen.RedrawRequested().Set();
  EXPECT_EQ(Flushed(screen), "");
  screen.WriteCells({3, 1}, "a", 7);
  Flushed(screen);
  screen.BeginPlainOutput();  // "*Break*" and what follows are not in the cell copy
  screen.RedrawRequested().Set();
  EXPECT_EQ(Flushed(screen), "");
}

// ---------------------------------------------------------------------------------------------
// A terminal with fewer rows than the screen: a view onto it that follows the placement.

class ViewTest : public RedrawTest {
 protected:
  // The 25-row screen after the mode switch, with "row N" printed on rows 1 to `rows` and the
  // cursor placed behind the last.
  void Printed(TerminalScreen& screen, int rows) {
    screen.SetTextMode({80, 25});
    for (int row = 1; row <= rows; ++row) Print(screen, row);
    Flushed(screen);
  }

  static void Print(TerminalScreen& screen, int row) {
    const std::string text = "row " + std::to_string(row);
    screen.WriteCells({row, 1}, text, 0x0A);
    screen.PlaceCursor({row, static_cast<int>(text.size()) + 1});
  }
};

TEST_F(ViewTest, ARowBelowTheViewMovesItByTheTerminalsOwnScrolling) {
  TerminalScreen screen = Linked({80, 13});
  Printed(screen, 13);
  EXPECT_EQ(screen.ViewTop(), 1);
  // Written outside the view: not drawn until the view moves there.
  screen.WriteCells({14, 1}, "row 14", 0x0A);
  EXPECT_EQ(Flushed(screen), "");
  screen.PlaceCursor({14, 7});
  EXPECT_EQ(screen.ViewTop(), 2);
  EXPECT_EQ(Flushed(screen), "\x1b[1;13r\x1b[0m" + Cup(13, 1) + kEsc + "D" + Sgr(0x0A) + "row 14" +
                                 Sgr(7) + Blanks(74) + Cup(13, 7));
  // Within the view the placement moves only the cursor.
  screen.PlaceCursor({5, 1});
  EXPECT_EQ(Flushed(screen), Cup(4, 1));
  // Above it, the view moves back down the other way.
  screen.PlaceCursor({1, 1});
  EXPECT_EQ(screen.ViewTop(), 1);
  EXPECT_EQ(Flushed(screen), "\x1b[0m" + Cup(1, 1) + kEsc + "M" + Sgr(0x0A) + "row 1" + Sgr(7) +
                                 Blanks(75) + Cup(1, 1));
}

TEST_F(ViewTest, TheCursorAndTheWritesStayWithinTheView) {
  for (const int terminalRows : {13, 15, 20}) {
    TerminalScreen screen = Linked({80, terminalRows});
    Printed(screen, 24);
    EXPECT_EQ(screen.ViewTop(), 24 - terminalRows + 1) << terminalRows;
    // The window scrolls within the view (the view's own scroll region); the screen's bottom
    // row is not in it.
    screen.ScrollUp(1, 24, 7);
    screen.WriteCells({25, 1}, "F1", 7);
    EXPECT_EQ(Flushed(screen), "\x1b[G" + kEsc + "D" + Blanks(80) + Cup(terminalRows, 7))
        << terminalRows;
    // A placement on the screen's last row shows it at the terminal's last row.
    screen.PlaceCursor({25, 3});
    EXPECT_EQ(screen.ViewTop(), 25 - terminalRows + 1);
    EXPECT_TRUE(Flushed(screen).ends_with(Cup(terminalRows, 3))) << terminalRows;
  }
}

// A scroll region that begins within the view scrolls from its row on the terminal.
TEST_F(ViewTest, AScrollRegionMapsOntoTheView) {
  TerminalScreen screen = Linked({80, 13});
  Printed(screen, 24);
  ASSERT_EQ(screen.ViewTop(), 12);
  screen.ScrollUp(15, 24, 0x1F);
  EXPECT_EQ(Flushed(screen),
            "\x1b[4;13r" + Cup(13, 1) + kEsc + "D" + Sgr(0x1F) + Blanks(80) + Cup(13, 7));
  // One that lies above the view changes nothing on the terminal.
  screen.ScrollUp(2, 8, 7);
  EXPECT_EQ(Flushed(screen), "");
  EXPECT_EQ(screen.Cells().RowText(2).substr(0, 5), "row 3");
}

TEST_F(ViewTest, AMoveByTheWholeViewDrawsEveryRowOfIt) {
  TerminalScreen screen = Linked({80, 3});
  Printed(screen, 3);
  screen.WriteCells({10, 1}, "ten", 0x0E);
  screen.PlaceCursor({10, 4});
  EXPECT_EQ(screen.ViewTop(), 8);
  const std::string moved = Flushed(screen);
  EXPECT_EQ(moved, Cup(1, 1) + "\x1b[0m\x1b[K" + Sgr(7) + Blanks(80) + Cup(2, 1) + "\x1b[0m\x1b[K" +
                       Sgr(7) + Blanks(80) + Cup(3, 1) + "\x1b[0m\x1b[K" + Sgr(0x0E) + "ten" +
                       Sgr(7) + Blanks(77) + Cup(3, 4));
}

// A resize draws the view that ends at the placement's row, as a terminal that shrinks keeps its
// cursor on its last row; the rows above a start in mid-screen that stay in view are left alone.
TEST_F(ViewTest, AResizeShowsTheRowsUpToThePlacement) {
  TerminalScreen screen = Linked({80, 25});
  for (int row = 10; row <= 15; ++row) Print(screen, row);
  Flushed(screen);
  const std::string shrunk = Resized(screen, {80, 13});
  EXPECT_EQ(screen.ViewTop(), 3);
  EXPECT_EQ(Count(shrunk, "\x1b[K"), 6u);
  EXPECT_TRUE(shrunk.starts_with(Cup(8, 1) + Sgr(0x0A) + "row 10" + kClearToEnd + Cup(9, 1) +
                                 Sgr(0x0A) + "row 11"))
      << shrunk;
  EXPECT_TRUE(shrunk.ends_with("row 15" + kClearToEnd)) << shrunk;
  // Tall again: the whole screen in view, the rows in their places.
  const std::string grown = Resized(screen, {80, 25});
  EXPECT_EQ(screen.ViewTop(), 1);
  EXPECT_TRUE(grown.starts_with(Cup(10, 1) + Sgr(0x0A) + "row 10" + kClearToEnd)) << grown;
}

// The cursor takes the colour of the cell it stands on in the view, not of the terminal row's
// number on the screen.
TEST_F(ViewTest, TheCursorColourIsThatOfTheCellInView) {
  TerminalScreen screen = Linked({80, 13});
  Printed(screen, 13);
  screen.WriteCells({14, 1}, "y", 0x0E);
  screen.PlaceCursor({14, 1});
  screen.ShowCursor(CursorShape::Underline);
  EXPECT_EQ(Count(Flushed(screen), "\x1b]12;#ffff55\x1b\\"), 1u);
}

// ---------------------------------------------------------------------------------------------
// The Linux console.

TerminalTraits LinuxConsoleTraits() {
  TerminalTraits traits;
  traits.utf8 = true;
  traits.kind = TerminalKind::LinuxConsole;
  return traits;
}

TEST_F(TerminalScreenTest, LinuxConsoleCursorSizesAndNoCursorColour) {
  TerminalScreen screen = Make({80, 25}, LinuxConsoleTraits());
  Start(screen);
  screen.WriteCells({5, 1}, "a", 0x0A);
  Flushed(screen);
  screen.PlaceCursor({5, 1});
  screen.ShowCursor(CursorShape::Underline);
  EXPECT_EQ(Flushed(screen), "\b\x1b[?2c\x1b[?25h");
  screen.ShowCursor(CursorShape::HalfBlock);
  EXPECT_EQ(Flushed(screen), "\x1b[?4c");
  EXPECT_EQ(screen.ResumeSequence(), "\x1b[?7l" + Cup(5, 1) + "\x1b[0;1;32;40m\x1b[?4c\x1b[?25h");
  EXPECT_EQ(screen.RestoreSequence(),
            "\x1b[?0c\x1b[?25h\x1b[0m\0337\x1b[r\0338" + Cup(5, 1) + "\x1b[?7h");
}

// The sequences the screen sends to the Linux console, as console_codes(4) lists them (the
// cursor sizes CSI ? n c are the console's own, from the kernel's documentation of the software
// cursor). DECSCUSR (CSI n SP q) is not among them: the console's CSI n q is DECLL, the
// keyboard lights.
bool LinuxConsoleKnows(std::string_view sequence) {
  static const std::vector<std::string_view> kFixed = {
      "\x1b[?7l",
      "\x1b[?7h",  // DECAWM: autowrap off, on
      "\x1b[?25l",
      "\x1b[?25h",  // DECTCEM: cursor hidden, shown
      "\x1b[?0c",
      "\x1b[?2c",
      "\x1b[?4c",  // cursor size: default, underline, lower half
      "\x1b"
      "7",
      "\x1b"
      "8",  // DECSC, DECRC: save and restore the cursor
      "\x1b"
      "D",  // IND: down one row, scrolling at the region's bottom
      "\x1b"
      "M",       // RI: up one row, scrolling at the region's top
      "\x1b[K",  // EL: erase to the end of the line
      "\x1b[r",
      "\x1b[H",
      "\x1b[2J",  // DECSTBM whole screen, CUP home, ED whole screen
      "\x1b[C",
      "\x1b[D",
      "\x1b[G",  // CUF, CUB, CHA by one / to column 1
  };
  for (const std::string_view fixed : kFixed) {
    if (sequence == fixed) return true;
  }
  // With numeric parameters: CUP (H), DECSTBM (r), CUF (C), CUB (D), CHA (G), SGR (m) with
  // 0 reset, 1 bold, 5 blink, 30-37 foreground, 40-47 background.
  if (sequence.size() < 3 || !sequence.starts_with("\x1b[")) return false;
  const char final = sequence.back();
  std::string_view parameters = sequence.substr(2, sequence.size() - 3);
  if (std::string_view("HrCDGm").find(final) == std::string_view::npos) return false;
  while (!parameters.empty()) {
    const std::size_t end = std::min(parameters.find(';'), parameters.size());
    const std::string number(parameters.substr(0, end));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
      return false;
    }
    const int value = std::stoi(number);
    if (final == 'm' && !(value == 0 || value == 1 || value == 5 || (value >= 30 && value <= 37) ||
                          (value >= 40 && value <= 47))) {
      return false;
    }
    parameters.remove_prefix(std::min(end + 1, parameters.size()));
  }
  return true;
}

// Splits terminal bytes into control sequences (ESC ..., BEL, BS); text bytes are left out.
std::vector<std::string> ControlSequences(const std::string& bytes) {
  std::vector<std::string> sequences;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\a' || c == '\b') {
      sequences.emplace_back(1, c);
    } else if (c == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) ++end;
      sequences.push_back(bytes.substr(i, end - i + 1));
      i = end;
    } else if (c == '\x1b') {
      sequences.push_back(bytes.substr(i, 2));
      ++i;
    }
  }
  return sequences;
}

TEST_F(TerminalScreenTest, LinuxConsoleGetsOnlySequencesItKnows) {
  TerminalScreen screen = Make({80, 25}, LinuxConsoleTraits());
  screen.SetCursorColourAtStart("rgb:ffff/ffff/ffff");
  std::string sent;
  const auto take = [&] {
    for (const std::string& w : writes) sent += w;
    writes.clear();
  };
  screen.SetTextMode({80, 25});
  for (int attribute = 0; attribute < 256; ++attribute) {
    screen.WriteCells({1 + attribute % 24, 1 + attribute / 24}, "x",
                      static_cast<std::uint8_t>(attribute));
  }
  screen.ScrollUp(1, 24, 0x1F);
  screen.ScrollUp(1, 25, 7);
  screen.PlaceCursor({24, 10});
  screen.ShowCursor(CursorShape::Underline);
  screen.Flush();
  screen.PlaceCursor({24, 3});
  screen.ShowCursor(CursorShape::HalfBlock);
  screen.Beep();
  screen.Flush();
  sent += screen.RestoreSequence() + screen.ResumeSequence();
  screen.HideCursor();
  screen.PlaceCursor({24, 12});
  screen.Flush();
  screen.RedrawRequested().Set();
  screen.Flush();
  screen.BeginPlainOutput();
  screen.WriteCells({25, 1}, "y", 0x70);
  screen.Flush();
  screen.Restore();
  take();
  // A console of fewer rows: the view moves down and up, and jumps.
  TerminalScreen shorter = Make({80, 10}, LinuxConsoleTraits());
  shorter.SetTextMode({80, 25});
  shorter.PlaceCursor({12, 1});
  shorter.PlaceCursor({1, 1});
  shorter.PlaceCursor({24, 1});
  shorter.Flush();
  take();
  EXPECT_EQ(Count(sent, "\x1b]"), 0u);  // no operating system command: no cursor colour
  for (const std::string& sequence : ControlSequences(sent)) {
    EXPECT_TRUE(sequence == "\a" || sequence == "\b" || LinuxConsoleKnows(sequence))
        << "not for the Linux console: " << testing::PrintToString(sequence);
  }
}

}  // namespace
}  // namespace renfold::host::terminal
