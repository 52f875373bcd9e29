// Failed renames on the console: each prints the recovery message once, leaves the tree as it
// was and leads back to the old-path prompt; a later rename in the same run still succeeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <tuple>

#include "dialogue_rows.h"
#include "file_tree.h"
#include "program_support.h"
#include "pty_terminal.h"
#include "screen_expectation.h"

namespace renfold::test {
namespace {

namespace fs = std::filesystem;

// The second failure of a run: the old path exists, the new one is refused.
struct FailureCase {
  const char* name;
  std::string newPath;  // as typed
};

const FailureCase kCases[] = {
    {"NewNameIsAnEmptyFolder", "c:\\games\\taken"},
    {"NewNameIsAnEmptyFolderInOtherCase", "c:\\games\\spare"},
    {"NewNameIsAFile", "c:\\games\\notes.txt"},
    {"NameRefusedByThePreparation", "c:\\games\\a+b"},
    {"OtherDrive", "d:\\games\\cards"},
    {"AnotherFolder", "c:\\other\\cards"},
};

void PrintTo(const FailureCase& failure, std::ostream* out) {
  *out << failure.name;
}

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; });
  return text;
}

// The rows from the old-path confirmation to the failure's recovery and the old-path prompt.
std::vector<ExpectedRow> FailedAttemptRows(const std::string& oldPath, const std::string& newPath) {
  return Join({{EmptyRow(),
                Row("The directory you have chosen to rename is `" + Upper(oldPath) + "'", kYellow),
                Row(std::string(kConfirmOld) + "y", kYellow), EmptyRow(),
                Row("Enter the complete path of the new directory.", kCyan),
                Row("For example: `C:\\GAMES\\SOLITAIRE' (without quotation marks).", kCyan),
                Row(std::string(kNewPathPrompt) + newPath, kCyan),
                Row(Upper(oldPath) + " will be renamed to " + Upper(newPath), kLightRed),
                Row(std::string(kConfirmFinal) + "y", kLightRed),
                Row(std::string(kRecovery), kBrightWhite)},
               OldPathQuestionRows()});
}

class RenameFailureTest : public testing::TestWithParam<std::tuple<std::string_view, FailureCase>> {
 protected:
  const FailureCase& Case() const { return std::get<1>(GetParam()); }

  void SetUp() override {
    MakeFolders(dir_.Path(), {"games/cards/saved", "games/TAKEN", "games/spare", "other"});
    WriteFile(dir_.Path() / "games/cards/DECK.TXT", "ace of spades\r\n");
    WriteFile(dir_.Path() / "games/NOTES.TXT", "keep me");
    before_ = TreeOf(dir_.Path());
    terminal_.Start(ProgramLaunch(std::get<0>(GetParam()), dir_.Path(), {"c:\\games\\missing"},
                                  DefaultEnvironment()));
  }

  // From the old-path prompt (or, on the command line, its confirmation) to the final yes.
  void Attempt(const std::string& oldPath, const std::string& newPath) {
    if (!oldPath.empty()) Answer(terminal_, oldPath);
    ASSERT_TRUE(WaitForPrompt(terminal_, kConfirmOld));
    Answer(terminal_, "y");
    ASSERT_TRUE(WaitForPrompt(terminal_, kNewPathPrompt));
    Answer(terminal_, newPath);
    ASSERT_TRUE(WaitForPrompt(terminal_, kConfirmFinal));
    Answer(terminal_, "y");
  }

  // After a failed attempt: the rows that end with the old-path prompt on the cursor's row, and
  // the tree untouched.
  void ExpectRecovered(const std::string& oldPath, const std::string& newPath) {
    ASSERT_TRUE(WaitForPrompt(terminal_, kOldPathPrompt));
    const std::vector<ExpectedRow> rows = FailedAttemptRows(oldPath, newPath);
    const int first = terminal_.Cursor().row - static_cast<int>(rows.size()) + 1;
    EXPECT_TRUE(RowsAre(terminal_, first, rows, ColourMode::Ansi16, true));
    EXPECT_EQ(TreeOf(dir_.Path()), before_);
  }

  TempDir dir_;
  PtyTerminal terminal_;
  std::vector<std::string> before_;
};

TEST_P(RenameFailureTest, EachFailureAsksForTheOldPathAgainAndChangesNothing) {
  // The command line names a folder that does not exist.
  ASSERT_NO_FATAL_FAILURE(Attempt("", "c:\\games\\new"));
  ASSERT_NO_FATAL_FAILURE(ExpectRecovered("c:\\games\\missing", "c:\\games\\new"));
  // The whole screen: banner, the first attempt, the recovery and the old-path prompt.
  ASSERT_EQ(terminal_.Cursor(), (Position{16, static_cast<int>(kOldPathPrompt.size()) + 1}));
  std::vector<ExpectedRow> screen =
      Join({BannerRows(), FailedAttemptRows("c:\\games\\missing", "c:\\games\\new")});
  EXPECT_TRUE(RowsAre(terminal_, 1, screen, ColourMode::Ansi16, true));

  // A folder that exists, refused for its new name.
  ASSERT_NO_FATAL_FAILURE(Attempt("c:\\games\\cards", Case().newPath));
  ASSERT_NO_FATAL_FAILURE(ExpectRecovered("c:\\games\\cards", Case().newPath));

  // The third attempt renames.
  ASSERT_NO_FATAL_FAILURE(Attempt("c:\\games\\cards", "c:\\games\\solitaire"));
  ASSERT_TRUE(terminal_.WaitForExit());
  EXPECT_EQ(terminal_.Exit(), ExitStatus::Code(0));
  const int resultRow = terminal_.Cursor().row - 1;
  EXPECT_EQ(terminal_.Cursor().column, 1);
  EXPECT_TRUE(RowsAre(terminal_, resultRow - 1,
                      {Row(std::string(kConfirmFinal) + "y", kLightRed),
                       Row("C:\\GAMES\\CARDS renamed C:\\GAMES\\SOLITAIRE", kMagenta)},
                      ColourMode::Ansi16, true));
  EXPECT_EQ(TreeOf(dir_.Path()), WithEntryRenamed(before_, "games/cards", "games/SOLITAIR.E"));
}

INSTANTIATE_TEST_SUITE_P(Programs, RenameFailureTest,
                         testing::Combine(testing::ValuesIn(kPrograms), testing::ValuesIn(kCases)),
                         ProgramAndCaseName());

}  // namespace
}  // namespace renfold::test
