// Failed renames on the console: each prints the recovery message once, leaves the tree as it
// was and leads back to the old-path prompt; a later rename in the same run still succeeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>

#include "dialogue_rows.h"
#include "program_support.h"
#include "pty_terminal.h"
#include "screen_expectation.h"

namespace renfold::e2e {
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

std::string ContentOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every entry under root, recursively, with its kind, and every file's content; sorted.
std::vector<std::string> TreeOf(const fs::path& root) {
  std::vector<std::string> tree;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).generic_string();
    const fs::file_status status = entry.symlink_status();
    if (fs::is_directory(status)) {
      tree.push_back("folder " + name);
    } else if (fs::is_regular_file(status)) {
      tree.push_back("file " + name + ": " + ContentOf(entry.path()));
    } else {
      tree.push_back("other " + name);
    }
  }
  std::sort(tree.begin(), tree.end());
  return tree;
}

// The tree with the folder games/cards (and all in it) named games/<name>.
std::vector<std::string> WithCardsRenamed(std::vector<std::string> tree, const std::string& name) {
  const std::string from = "games/cards";
  for (std::string& entry : tree) {
    const std::size_t at = entry.find(' ') + 1;
    if (entry.compare(at, from.size(), from) == 0 &&
        (entry.size() == at + from.size() || entry[at + from.size()] == '/' ||
         entry[at + from.size()] == ':')) {
      entry.replace(at, from.size(), "games/" + name);
    }
  }
  std::sort(tree.begin(), tree.end());
  return tree;
}

void WriteFile(const fs::path& file, std::string_view content) {
  std::ofstream(file, std::ios::binary) << content;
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
  EXPECT_EQ(TreeOf(dir_.Path()), WithCardsRenamed(before_, "SOLITAIR.E"));
}

INSTANTIATE_TEST_SUITE_P(Programs, RenameFailureTest,
                         testing::Combine(testing::ValuesIn(kPrograms), testing::ValuesIn(kCases)),
                         ProgramAndCaseName());

}  // namespace
}  // namespace renfold::e2e
