// DOS has no name with a blank base: typed as the old name (" .git", "    .txt") it does not
// reach the host's hidden entry it looks like (.git, .txt), and as the new name it makes no
// hidden entry. Either way the attempt ends in the recovery message with the tree untouched, and
// the next attempt renames.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "dialogue_rows.h"
#include "file_tree.h"
#include "injected_run.h"
#include "program_support.h"
#include "pty_terminal.h"
#include "screen_expectation.h"

namespace renfold::test {
namespace {

struct BlankBaseCase {
  const char* name;
  std::string oldPath;
  std::string newPath;
  bool hiddenEntries;  // the tree holds .git, .ssh and .txt
};

void PrintTo(const BlankBaseCase& c, std::ostream* out) {
  *out << c.name;
}

const BlankBaseCase kCases[] = {
    {"OldGit", "c:\\ .git", "c:\\repo", true},
    {"OldSsh", "c:\\ .ssh", "c:\\keys", true},
    {"OldTxt", "c:\\    .txt", "c:\\notes.txt", true},
    {"NewGit", "c:\\cards", "c:\\ .git", false},
    {"NewSsh", "c:\\cards", "c:\\ .ssh", false},
    {"NewTxt", "c:\\cards", "c:\\    .txt", false},
};

class BlankBaseNameTest
    : public testing::TestWithParam<std::tuple<std::string_view, BlankBaseCase>> {
 protected:
  const BlankBaseCase& Case() const { return std::get<1>(GetParam()); }

  TempDir dir_;
  PtyTerminal terminal_;
};

TEST_P(BlankBaseNameTest, ReachesNoHiddenEntryAndMakesNone) {
  MakeFolders(dir_.Path(), {"cards"});
  if (Case().hiddenEntries) {
    MakeFolders(dir_.Path(), {".git/objects", ".ssh"});
    WriteFile(dir_.Path() / ".txt", "hidden");
  }
  const std::vector<std::string> before = TreeOf(dir_.Path());
  terminal_.Start(ProgramLaunch(std::get<0>(GetParam()), dir_.Path(), {}, DefaultEnvironment()));
  ASSERT_TRUE(AnswerAttempt(terminal_, Case().oldPath, Case().newPath));
  ASSERT_TRUE(WaitForPrompt(terminal_, kOldPathPrompt));
  EXPECT_TRUE(RowsAre(terminal_, 1,
                      Join({BannerRows(),
                            OldPathQuestionRows(Case().oldPath),
                            AttemptRows(Case().oldPath, Case().newPath),
                            {Row(std::string(kRecovery), kBrightWhite)},
                            OldPathQuestionRows()}),
                      ColourMode::Ansi16, true));
  EXPECT_EQ(TreeOf(dir_.Path()), before);

  Answer(terminal_, "c:\\cards");
  ASSERT_TRUE(WaitForPrompt(terminal_, kConfirmOld));
  Answer(terminal_, "y");
  ASSERT_TRUE(WaitForPrompt(terminal_, kNewPathPrompt));
  Answer(terminal_, "c:\\deck");
  ASSERT_TRUE(WaitForPrompt(terminal_, kConfirmFinal));
  Answer(terminal_, "y");
  ASSERT_TRUE(terminal_.WaitForExit());
  EXPECT_EQ(terminal_.Exit(), ExitStatus::Code(0));
  EXPECT_EQ(TreeOf(dir_.Path()), WithEntryRenamed(before, "cards", "DECK"));
}

INSTANTIATE_TEST_SUITE_P(Programs, BlankBaseNameTest,
                         testing::Combine(testing::ValuesIn(kPrograms), testing::ValuesIn(kCases)),
                         ProgramAndCaseName());

}  // namespace
}  // namespace renfold::test
