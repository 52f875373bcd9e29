// The rename and the lookups before it, with their system calls made to fail: every failure
// shows the recovery message once, leaves the tree as it was and asks for the old path again,
// and the next attempt renames; where the file system refuses the no-replace rename a folder is
// refused and a file moved by a hard link, whose own failures change nothing either, and which
// an ending signal does not cut short.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <tuple>
#include <vector>

#include "dialogue_rows.h"
#include "file_tree.h"
#include "injected_run.h"
#include "program_support.h"
#include "pty_terminal.h"
#include "screen_expectation.h"
#include "strace_launch.h"

namespace renfold::test {
namespace {

enum class Entry { Folder, File };

struct RenameFaultCase {
  const char* name;
  Entry entry;
  std::vector<Injection> injections;  // counted among the calls on the folder games
  bool firstAttemptRenames;
  std::vector<std::string> tampered;  // patterns of the calls that must have been made to fail
};

void PrintTo(const RenameFaultCase& fault, std::ostream* out) {
  *out << fault.name;
}

Injection Fails(const char* call, const std::string& error, const char* when = "1") {
  return {call, "error=" + error, when};
}

// The no-replace rename refused, as by a file system without the flag.
Injection NoReplaceRefused(const char* when = "") {
  return Fails("renameat2", "EINVAL", when);
}

std::string RenameOfCards(const std::string& error) {
  return R"(^renameat2\(\d+, "cards", \d+, "SOLITAIR.E", RENAME_NOREPLACE\)\s+= -1 )" + error;
}

RenameFaultCase RenameFails(const char* name, const char* error) {
  return {name, Entry::Folder, {Fails("renameat2", error)}, false, {RenameOfCards(error)}};
}

const RenameFaultCase kCases[] = {
    RenameFails("RenameEIO", "EIO"),
    RenameFails("RenameEROFS", "EROFS"),
    RenameFails("RenameENOSPC", "ENOSPC"),
    RenameFails("RenameEXDEV", "EXDEV"),
    RenameFails("RenameEPERM", "EPERM"),
    RenameFails("RenameEBUSY", "EBUSY"),
    RenameFails("RenameENOTEMPTY", "ENOTEMPTY"),
    RenameFails("RenameEEXIST", "EEXIST"),
    RenameFails("RenameEACCES", "EACCES"),
    // Without the flag a folder is refused (the next attempt has it again); a file gets its new
    // name as a hard link of the inode open under the old one, which is then removed.
    {"NoReplaceRefusedFolderIsRefused",
     Entry::Folder,
     {NoReplaceRefused("1")},
     false,
     {RenameOfCards("EINVAL")}},
    {"NoReplaceRefusedFileMovesByLink",
     Entry::File,
     {NoReplaceRefused()},
     true,
     {R"(^renameat2\(\d+, "notes.txt", \d+, "MEMO.TXT", RENAME_NOREPLACE\)\s+= -1 EINVAL)"}},
    // A kernel without the call: the C library reports it as the refused flag.
    {"KernelWithoutRenameAt2FileMovesByLink",
     Entry::File,
     {Fails("renameat2", "ENOSYS", "")},
     true,
     {R"(^renameat2\(\d+, "notes.txt", \d+, "MEMO.TXT", RENAME_NOREPLACE\)\s+= -1 ENOSYS)"}},
    {"NoReplaceRefusedLinkFails",
     Entry::File,
     {NoReplaceRefused(), Fails("linkat", "EPERM")},
     false,
     {R"(^linkat\(\d+, "", \d+, "MEMO.TXT", AT_EMPTY_PATH\)\s+= -1 EPERM)"}},
    {"NoReplaceRefusedPrivateFolderFails",
     Entry::File,
     {NoReplaceRefused(), Fails("mkdirat", "EIO")},
     false,
     {R"(^mkdirat\(\d+, "\.renfold-\d+-0", 0700\)\s+= -1 EIO)"}},
    {"NoReplaceRefusedTakingOfTheOldNameFails",
     Entry::File,
     {NoReplaceRefused(), Fails("renameat", "EIO")},
     false,
     {R"(^renameat\(\d+, "notes.txt", \d+, "old"\)\s+= -1 EIO)"}},
    // The lookup: the one listing of the folder for both names (its first read, and the read
    // that finds its end).
    {"LookupListingReadEIO",
     Entry::Folder,
     {Fails("getdents64", "EIO")},
     false,
     {R"(^getdents64\(\d+, .*\)\s+= -1 EIO)"}},
    {"LookupListingEndReadEIO",
     Entry::Folder,
     {Fails("getdents64", "EIO", "2")},
     false,
     {R"(^getdents64\(\d+, .*\)\s+= -1 EIO)"}},
};

class RenameFaultTest
    : public InjectedRunTest,
      public testing::TestWithParam<std::tuple<std::string_view, RenameFaultCase>> {
 protected:
  const RenameFaultCase& Case() const { return std::get<1>(GetParam()); }
  bool IsFolder() const { return Case().entry == Entry::Folder; }
  std::string OldPath() const { return IsFolder() ? "c:\\games\\cards" : "c:\\games\\notes.txt"; }
  std::string NewPath() const {
    return IsFolder() ? "c:\\games\\solitaire" : "c:\\games\\memo.txt";
  }
  std::vector<std::string> TreeRenamed() const {
    return IsFolder() ? WithEntryRenamed(TreeBefore(), "games/cards", "games/SOLITAIR.E")
                      : WithEntryRenamed(TreeBefore(), "games/notes.txt", "games/MEMO.TXT");
  }

  PtyTerminal terminal_;
};

TEST_P(RenameFaultTest, AFailureChangesNothingAndTheNextAttemptRenames) {
  ASSERT_NO_FATAL_FAILURE(
      StartUnderStrace(terminal_, std::get<0>(GetParam()), {Case().injections, {Games()}}));
  ASSERT_TRUE(AnswerAttempt(terminal_, OldPath(), NewPath()));
  if (!Case().firstAttemptRenames) {
    ASSERT_TRUE(WaitForPrompt(terminal_, kOldPathPrompt));
    EXPECT_TRUE(RowsAre(terminal_, 1,
                        Join({BannerRows(),
                              OldPathQuestionRows(OldPath()),
                              AttemptRows(OldPath(), NewPath()),
                              {Row(std::string(kRecovery), kBrightWhite)},
                              OldPathQuestionRows()}),
                        ColourMode::Ansi16, true));
    EXPECT_EQ(TreeOf(Tree()), TreeBefore());
    ASSERT_TRUE(AnswerAttempt(terminal_, OldPath(), NewPath()));
  }
  ASSERT_TRUE(terminal_.WaitForExit(kTracedWait));
  EXPECT_EQ(terminal_.Exit(), ExitStatus::Code(0));
  EXPECT_EQ(terminal_.Cursor().column, 1);
  EXPECT_TRUE(RowsAre(terminal_, terminal_.Cursor().row - 2,
                      {Row(std::string(kConfirmFinal) + "y", kLightRed),
                       Row(Shown(OldPath()) + " renamed " + Shown(NewPath()), kMagenta)},
                      ColourMode::Ansi16, true));
  EXPECT_EQ(TreeOf(Tree()), TreeRenamed());
  EXPECT_TRUE(TerminalGivenBack(terminal_));
  EXPECT_TRUE(InjectedInto(TraceFile(), Case().tampered));
}

INSTANTIATE_TEST_SUITE_P(Programs, RenameFaultTest,
                         testing::Combine(testing::ValuesIn(kPrograms), testing::ValuesIn(kCases)),
                         ProgramAndCaseName());

// SIGTERM sent as each step of the move by link begins (the private folder made, the new name
// linked, the old one taken into the folder): the move is finished first (the new name
// alone, no private folder left), then the signal ends the program.
struct MoveByLinkStep {
  const char* name;  // the system call the step begins with
};

void PrintTo(const MoveByLinkStep& step, std::ostream* out) {
  *out << step.name;
}

const MoveByLinkStep kMoveByLinkSteps[] = {{"mkdirat"}, {"linkat"}, {"renameat"}};

class EndDuringMoveByLinkTest
    : public InjectedRunTest,
      public testing::TestWithParam<std::tuple<std::string_view, MoveByLinkStep>> {
 protected:
  PtyTerminal terminal_;
};

TEST_P(EndDuringMoveByLinkTest, TheMoveIsFinishedBeforeTheEnd) {
  const std::vector<Injection> injections = {NoReplaceRefused(),
                                             {std::get<1>(GetParam()).name, "signal=SIGTERM", "1"}};
  ASSERT_NO_FATAL_FAILURE(
      StartUnderStrace(terminal_, std::get<0>(GetParam()), {injections, {Games()}}));
  ASSERT_TRUE(AnswerAttempt(terminal_, "c:\\games\\notes.txt", "c:\\games\\memo.txt"));
  ASSERT_TRUE(terminal_.WaitForExit(kTracedWait));
  EXPECT_EQ(terminal_.Exit(), ExitStatus::Signal(SIGTERM));
  EXPECT_EQ(TreeOf(Tree()), WithEntryRenamed(TreeBefore(), "games/notes.txt", "games/MEMO.TXT"));
  EXPECT_TRUE(TerminalGivenBack(terminal_));
}

INSTANTIATE_TEST_SUITE_P(Programs, EndDuringMoveByLinkTest,
                         testing::Combine(testing::ValuesIn(kPrograms),
                                          testing::ValuesIn(kMoveByLinkSteps)),
                         ProgramAndCaseName());

}  // namespace
}  // namespace renfold::test
