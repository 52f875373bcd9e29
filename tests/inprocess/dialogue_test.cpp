// The whole dialogue on fake services: the screens, every refusal, every "no", the rename and
// its recovery.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <vector>

#include "tests/inprocess/program_run.h"
#include "tests/support/dialogue_texts.h"

namespace renfold::test {
namespace {

// Feeds the program a command line and a set of replies, lets it run, and compares the resulting
// screen rows or captured output with the exact dialogue. Many scripts stop early on purpose: when
// the replies run out, the question the program has reached stays on the screen and shows which
// way it branched. Rows are checked in sequence, starting at row 3 below the two title lines or
// just after a prompt located together with its typed reply. Tests with redirected input and
// output compare bytes instead, since no screen rows are drawn for them.
struct Expected {
  std::string text;
  int attribute;
};

// Checks consecutive rows from first onwards. The colour is read from column 1 only, and not at
// all for an empty text, so the colour listed beside "" states the intended section without being
// tested.
void ExpectRows(const ProgramRun& run, int first, const std::vector<Expected>& rows) {
  int row = first;
  for (const auto& e : rows) {
    std::string text = e.text;
    // For a text of blanks alone the search returns npos, and adding 1 wraps to 0, so the whole
    // text is erased.
    text.erase(text.find_last_not_of(' ') + 1);  // rows are read without trailing blanks
    EXPECT_EQ(run.video.Row(row), text) << "row " << row << "\n" << run.Screen();
    if (!e.text.empty()) {
      EXPECT_EQ(run.video.At(row, 1).attribute, e.attribute) << "row " << row;
    }
    ++row;
  }
}

TEST(Dialogue, TypicalRunFromTheCommandLine) {
  ProgramRun run;
  run.dos.commandTail = "c:\\games\\cards";
  // Three replies are enough, because the old path comes from the command line: confirm it, give
  // the new path, confirm the rename.
  run.keyboard.Type("y\r").Type("c:\\games\\solitaire\r").Type("y\r");
  run.Run();
  ASSERT_TRUE(run.ended) << run.Screen();
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.video.Row(1), kTitle);
  EXPECT_EQ(run.video.At(1, 1).attribute, kLightBlue);
  EXPECT_EQ(run.video.At(2, 1).attribute, kLightBlue);
  EXPECT_NE(run.video.Row(2), "");
  // The paths were typed in lower case but the dialogue shows them in upper case; only the echoed
  // replies keep the typed form.
  ExpectRows(run, 3,
             {{"", kYellow},
              {"The directory you have chosen to rename is `C:\\GAMES\\CARDS'", kYellow},
              {std::string(kConfirmOld) + "y", kYellow},
              {"", kCyan},
              {"Enter the complete path of the new directory.", kCyan},
              {"For example: `C:\\GAMES\\SOLITAIRE' (without quotation marks).", kCyan},
              {std::string(kNewPathPrompt) + "c:\\games\\solitaire", kCyan},
              {"C:\\GAMES\\CARDS will be renamed to C:\\GAMES\\SOLITAIRE", kLightRed},
              {"Is this correct (Y/N)? y", kLightRed},
              {"C:\\GAMES\\CARDS renamed C:\\GAMES\\SOLITAIRE", kMagenta},
              {"", 0}});
  ASSERT_EQ(run.dos.renames.size(), 1u);
  EXPECT_EQ(run.dos.renames[0].oldName, "C:\\GAMES\\CARDS");
  // The system receives the name split after eight characters, so the nine letters of SOLITAIRE
  // become SOLITAIR.E, while the screen shows the name undivided.
  EXPECT_EQ(run.dos.renames[0].newName, "C:\\GAMES\\SOLITAIR.E");
  // The colour is back to 7, light grey on black, when the program ends.
  EXPECT_EQ(run.console.State().attribute, 7);
  EXPECT_TRUE(run.video.restored);
  EXPECT_EQ(run.dos.plain, "");  // no key wait after a rename
}

TEST(Dialogue, OldPathAskedWhenTheCommandLineIsEmpty) {
  ProgramRun run;
  run.keyboard.Type("c:\\games\\cards\r");
  run.Run();
  // The script stops after the path, so the run is left at the confirmation, which is the last row
  // checked.
  EXPECT_TRUE(run.scriptRanOut);
  ExpectRows(run, 3,
             {{"", kLightGreen},
              {"Enter the complete path of the directory you wish to rename.", kLightGreen},
              {"For example: `C:\\GAMES\\CARDS' (without quotation marks)", kLightGreen},
              {std::string(kOldPathPrompt) + "c:\\games\\cards", kLightGreen},
              {"", kYellow},
              {"The directory you have chosen to rename is `C:\\GAMES\\CARDS'", kYellow},
              {std::string(kConfirmOld), kYellow}});
}

TEST(Dialogue, CommandLineWithoutDriveSpecificationIsRefusedOnce) {
  ProgramRun run;
  run.dos.commandTail = "games";
  // The command line is used up by its first refusal: after this second one the program asks again
  // instead of returning to "games".
  run.keyboard.Type("\r");  // an empty reply is refused as well
  run.Run();
  ExpectRows(run, 3,
             {{"Invalid drive specification.", kBrightWhite},
              {"", kLightGreen},
              {"Enter the complete path of the directory you wish to rename.", kLightGreen},
              {"For example: `C:\\GAMES\\CARDS' (without quotation marks)", kLightGreen},
              {std::string(kOldPathPrompt), kLightGreen},
              {"Invalid drive specification.", kBrightWhite},
              {"", kLightGreen},
              {"Enter the complete path of the directory you wish to rename.", kLightGreen}});
}

TEST(Dialogue, LengthFaultInTheCommandLinePathAsksForTheOldPath) {
  ProgramRun run;
  // The last name has 12 letters, one over the limit. The leading blanks are skipped and do not
  // cause a refusal of their own.
  run.dos.commandTail = "  c:\\abcdefghijkl";
  run.Run();
  ExpectRows(run, 3,
             {{"One or more directories in path exceed(s) 11 characters.", kLightMagenta},
              {"DOS allows a maximum of 11 characters.", kLightMagenta},
              {"", kLightGreen},
              {"Enter the complete path of the directory you wish to rename.", kLightGreen}});
}

TEST(Dialogue, LengthFaultInTheNewPathAsksForTheNewPathAgain) {
  ProgramRun run;
  run.dos.commandTail = "c:\\games";
  // "longname.ext" counts as 12 characters because the dot is included, so 8 + 1 + 3 exceeds the
  // limit of 11.
  run.keyboard.Type("y\r").Type("c:\\longname.ext\\x\r");
  run.Run();
  const int row = run.FindRow(std::string(kNewPathPrompt) + "c:\\longname.ext\\x");
  ASSERT_NE(row, 0) << run.Screen();
  // After the message the old path is confirmed again before the new one can be asked for; the
  // dialogue does not jump straight back to the new path prompt.
  ExpectRows(run, row + 1,
             {{"One or more directories in path exceed(s) 11 characters.", kLightMagenta},
              {"DOS allows a maximum of 11 characters.", kLightMagenta},
              {"", kYellow},
              {"The directory you have chosen to rename is `C:\\GAMES'", kYellow},
              {std::string(kConfirmOld), kYellow}});
}

TEST(Dialogue, NewPathWithoutDriveSpecificationConfirmsTheOldPathAgain) {
  ProgramRun run;
  run.dos.commandTail = "c:\\games";
  run.keyboard.Type("y\r").Type("games2\r");
  run.Run();
  const int row = run.FindRow(std::string(kNewPathPrompt) + "games2");
  ASSERT_NE(row, 0) << run.Screen();
  // Unlike a refused old path, a refused new path keeps the old one, so the program returns to its
  // confirmation.
  ExpectRows(run, row + 1,
             {{"Invalid drive specification.", kBrightWhite},
              {"", kYellow},
              {"The directory you have chosen to rename is `C:\\GAMES'", kYellow}});
}

TEST(Dialogue, NoToTheFirstQuestionAlwaysAsksForTheOldPath) {
  ProgramRun run;
  run.dos.commandTail = "c:\\games";
  run.keyboard.Type("n\r");
  run.Run();
  // Rows 3 to 5 hold the blank line, the chosen path and the answered question, so the next
  // section begins at row 6. The path from the command line is not offered again.
  ExpectRows(run, 6,
             {{"", kLightGreen},
              {"Enter the complete path of the directory you wish to rename.", kLightGreen}});
}

TEST(Dialogue, NoToTheFinalQuestionGoesBackToTheCommandLinePath) {
  ProgramRun run;
  run.dos.commandTail = "c:\\games";
  // The reply "no" at the last question drops the new path but keeps the one from the command
  // line, which is offered for confirmation again.
  run.keyboard.Type("y\r").Type("c:\\play\r").Type("no\r");
  run.Run();
  const int row = run.FindRow("Is this correct (Y/N)? no");
  ASSERT_NE(row, 0) << run.Screen();
  ExpectRows(run, row + 1,
             {{"", kYellow}, {"The directory you have chosen to rename is `C:\\GAMES'", kYellow}});
  EXPECT_TRUE(run.dos.renames.empty());
}

TEST(Dialogue, NoToTheFinalQuestionWithoutCommandLineAsksForTheOldPath) {
  ProgramRun run;
  // "Yes" is accepted like "y", and the empty reply at the final question counts as no. With no
  // command line path to return to, the old path has to be typed again.
  run.keyboard.Type("c:\\games\r").Type("Yes\r").Type("c:\\play\r").Type("\r");
  run.Run();
  const int row = run.FindRow("Is this correct (Y/N)? ");
  ASSERT_NE(row, 0) << run.Screen();
  ExpectRows(run, row + 1,
             {{"", kLightGreen},
              {"Enter the complete path of the directory you wish to rename.", kLightGreen}});
}

TEST(Dialogue, FailedRenamesEachPrintTheRecoveryOnceAndAskForTheOldPath) {
  ProgramRun run;
  run.dos.stdoutIsConsole = false;
  run.dos.stdinIsConsole = false;
  run.dos.commandTail = "c:\\missing";
  // Three rounds, the first taking its old path from the command line. Its three replies therefore
  // lack a path, while the later rounds have four.
  run.dos.stdinBytes =
      "y\r\nc:\\new\r\ny\r\n"               // refused by the system
      "c:\\a.b.c\r\ny\r\nc:\\new\r\ny\r\n"  // refused by the name preparation
      "c:\\old\r\ny\r\nc:\\new\r\ny\r\n";
  // Only the first call fails, with 3. The second round never reaches the system, so the second
  // call belongs to the third round and succeeds.
  int calls = 0;
  run.dos.renameResult = [&](std::string_view, std::string_view) {
    return host::RenameResult{++calls == 1 ? 3 : 0};
  };
  run.Run();
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.exitStatus, 0);
  // Two calls for three rounds: the name with two dots is refused before a rename is attempted.
  ASSERT_EQ(run.dos.renames.size(), 2u);
  EXPECT_EQ(run.dos.renames[1].oldName, "C:\\OLD");
  std::size_t count = 0;
  // Resuming one position after each match counts every recovery text in the output.
  for (std::size_t at = run.dos.output.find(kRecovery); at != std::string::npos;
       at = run.dos.output.find(kRecovery, at + 1)) {
    ++count;
    // The first CR LF ends the recovery text and the second is the blank line that opens the old
    // path section, whose first 15 characters are compared next.
    EXPECT_EQ(run.dos.output.substr(at + kRecovery.size(), 4), "\r\n\r\n");
    EXPECT_EQ(run.dos.output.substr(at + kRecovery.size() + 4, 15), "Enter the compl");
  }
  EXPECT_EQ(count, 2u) << run.dos.output;
  EXPECT_NE(run.dos.output.find("C:\\OLD renamed C:\\NEW\r\n"), std::string::npos);
}

TEST(Dialogue, EndOfInputAfterAFailedRenameEndsWithTheReport) {
  ProgramRun run;
  run.dos.stdoutIsConsole = false;
  run.dos.stdinIsConsole = false;
  run.dos.commandTail = "c:\\missing";
  // The input ends with the answer that starts the rename, so the prompt shown after the recovery
  // finds nothing to read.
  run.dos.stdinBytes = "y\r\nc:\\new\r\ny\r\n";
  run.dos.renameResult = [](std::string_view, std::string_view) { return host::RenameResult{2}; };
  run.Run();
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.exitStatus, 0);
  const std::string& out = run.dos.output;
  // Equal first and last positions mean that the recovery text is not repeated for the input
  // error, which gets the report instead.
  EXPECT_EQ(out.find(kRecovery), out.rfind(kRecovery));
  // The address is matched by its form only, four hexadecimal digits on each side of the colon.
  EXPECT_TRUE(std::regex_search(
      out, std::regex("Directory \\(or Ctrl-C to quit\\):\\? \r\nInput past end of file in line "
                      "No line number in module RFLD     at address [0-9A-F]{4}:[0-9A-F]{4}\r\n$")))
      << out;
}

TEST(Dialogue, CriticalErrorDuringTheRenameIsTrappedToo) {
  // Both cases return the same DOS error code, so the error number has to come from the hardware
  // failure passed with it.
  const std::pair<host::HardwareFailure, int> failures[] = {
      {host::HardwareFailure::kWriteProtected, 70},
      {host::HardwareFailure::kDeviceFailure, 57},
  };
  for (const auto& [failure, number] : failures) {
    ProgramRun run;
    run.dos.commandTail = "c:\\games";
    run.keyboard.Type("y\r").Type("c:\\new\r").Type("y\r");
    // The copy under the same name is needed because a structured binding cannot be captured
    // directly before C++20.
    run.dos.renameResult = [failure = failure](std::string_view, std::string_view) {
      return host::RenameResult{host::dos_error::kFailOnCriticalError, failure};
    };
    run.Run();
    // The recovery text shows that a critical error takes the same path as an ordinary failed
    // rename and does not end the program with a report.
    EXPECT_NE(run.FindRow(kRecovery), 0) << run.Screen();
    EXPECT_EQ(run.video.At(run.FindRow(kRecovery), 1).attribute, kBrightWhite);
    EXPECT_EQ(run.console.Trap().lastError, number);
  }
}

TEST(Dialogue, RedirectedRunTranscript) {
  ProgramRun run;
  run.dos.stdoutIsConsole = false;
  run.dos.stdinIsConsole = false;
  // The replies appear in the expected text because input read from a redirected stream is echoed
  // to the output.
  run.dos.stdinBytes = "c:\\games\\cards\r\ny\r\nc:\\games\\solitaire\r\ny\r\n";
  run.Run();
  ASSERT_TRUE(run.ended);
  // The comparison covers every byte, including the difference between the prompts: the old path
  // prompt ends in ":? " and the new one in "? ". Nothing follows the rename message, so no key
  // wait is printed.
  const std::string expected = std::string(kTitle) + "\r\n" +
                               "(C) 2026 The RENFOLD developers - MIT licence\r\n"
                               "\r\n"
                               "Enter the complete path of the directory you wish to rename.\r\n"
                               "For example: `C:\\GAMES\\CARDS' (without quotation marks)\r\n"
                               "Directory (or Ctrl-C to quit):? c:\\games\\cards\r\n"
                               "\r\n"
                               "The directory you have chosen to rename is `C:\\GAMES\\CARDS'\r\n"
                               "Is this correct (Y/N or Ctrl-C to quit)? y\r\n"
                               "\r\n"
                               "Enter the complete path of the new directory.\r\n"
                               "For example: `C:\\GAMES\\SOLITAIRE' (without quotation marks).\r\n"
                               "Directory (or Ctrl-C to quit)? c:\\games\\solitaire\r\n"
                               "C:\\GAMES\\CARDS will be renamed to C:\\GAMES\\SOLITAIRE\r\n"
                               "Is this correct (Y/N)? y\r\n"
                               "C:\\GAMES\\CARDS renamed C:\\GAMES\\SOLITAIRE\r\n";
  EXPECT_EQ(run.dos.output, expected);
}

TEST(Dialogue, FinalConfirmationBreaksBetweenItemsThatDoNotFit) {
  ProgramRun run;
  const std::string ten(10, 'a');
  // Four names of ten letters with the drive and separators make 3 + 40 + 3 = 46 characters. The
  // middle text adds 20, which gives 66 and still fits.
  const std::string oldPath = "c:\\" + ten + "\\" + ten + "\\" + ten + "\\" + ten;
  const std::string newPath =
      "c:\\" + std::string(10, 'b') + "\\" + std::string(10, 'c') + "\\" + std::string(10, 'd');
  run.dos.commandTail = oldPath;
  // The new path has 3 + 30 + 2 = 35 characters, and 66 + 35 = 101 exceeds the 80 columns. No
  // final answer is scripted, so the run stops with this confirmation on the screen.
  run.keyboard.Type("y\r").Type(newPath + "\r");
  run.Run();
  // The old path and " will be renamed to " fit on one row; the new path goes to the next.
  const std::string upper(10, 'A');
  // The blank after "to" is left out, since rows are read without trailing blanks.
  const std::string first =
      "C:\\" + upper + "\\" + upper + "\\" + upper + "\\" + upper + " will be renamed to";
  EXPECT_NE(run.FindRow(first), 0) << run.Screen();
  // The new path moves to the next row as a whole instead of being split at the right edge.
  EXPECT_EQ(run.video.Row(run.FindRow(first) + 1), "C:\\BBBBBBBBBB\\CCCCCCCCCC\\DDDDDDDDDD");
}

}  // namespace
}  // namespace renfold::test
