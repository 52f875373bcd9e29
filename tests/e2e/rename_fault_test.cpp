// The rename and the lookups before it, with their system calls made to fail: every failure
// shows the recovery message once, leaves the tree as it was and asks for the old path again,
// and the next attempt renames; where the file system refuses the no-replace rename a folder is
// renamed over a placeholder of its own and a file moved by a hard link, whose own failures
// change nothing either, and which an ending signal does not cut short.
#include <gtest/gtest.h>

#include <csignal>
#include <regex>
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
    // Without the flag a folder is renamed over an empty folder made under the new name; a file
    // gets its new name as a hard link of the inode open under the old one, which is then removed.
    {"NoReplaceRefusedFolderRenamesOverAPlaceholder",
     Entry::Folder,
     {NoReplaceRefused()},
     true,
     {RenameOfCards("EINVAL")}},
    {"NoReplaceRefusedPlaceholderFails",
     Entry::Folder,
     {NoReplaceRefused("1"), Fails("mkdirat", "EIO")},
     false,
     {R"(^mkdirat\(\d+, "SOLITAIR.E", 0700\)\s+= -1 EIO)"}},
    {"NoReplaceRefusedRenameOverThePlaceholderFails",
     Entry::Folder,
     {NoReplaceRefused("1"), Fails("renameat", "EACCES")},
     false,
     {R"(^renameat\(\d+, "cards", \d+, "SOLITAIR.E"\)\s+= -1 EACCES)"}},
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
    // The private folder's first name taken: the next one serves.
    {"NoReplaceRefusedPrivateFolderNameTaken",
     Entry::File,
     {NoReplaceRefused(), Fails("mkdirat", "EEXIST")},
     true,
     {R"(^mkdirat\(\d+, "\.renfold-\d+-0", 0700\)\s+= -1 EEXIST)"}},
    // No room for a folder on the disk: private names beside the old one serve.
    {"NoReplaceRefusedNoRoomForThePrivateFolder",
     Entry::File,
     {NoReplaceRefused(), Fails("mkdirat", "ENOSPC")},
     true,
     {R"(^mkdirat\(\d+, "\.renfold-\d+-0", 0700\)\s+= -1 ENOSPC)"}},
    {"NoReplaceRefusedNoRoomAndTakingOfTheOldNameFails",
     Entry::File,
     {NoReplaceRefused(), Fails("mkdirat", "ENOSPC"), Fails("renameat", "EIO")},
     false,
     {R"(^renameat\(\d+, "notes.txt", \d+, "\.renfold-\d+-0"\)\s+= -1 EIO)"}},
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

// SIGTERM sent as each step of a move without the flag begins (for a file: the private folder
// made, the new name linked, the old one taken into the folder; for a folder: the placeholder
// made, the rename over it): the move is finished first (the new name alone, nothing of the
// move's own left), then the signal ends the program.
struct MoveByLinkStep {
  const char* name;  // the system call the step begins with
  Entry entry;
};

void PrintTo(const MoveByLinkStep& step, std::ostream* out) {
  *out << step.name;
}

const MoveByLinkStep kMoveByLinkSteps[] = {{"mkdirat", Entry::File},
                                           {"linkat", Entry::File},
                                           {"renameat", Entry::File},
                                           {"mkdirat", Entry::Folder},
                                           {"renameat", Entry::Folder}};

class EndDuringMoveByLinkTest
    : public InjectedRunTest,
      public testing::TestWithParam<std::tuple<std::string_view, MoveByLinkStep>> {
 protected:
  PtyTerminal terminal_;
};

TEST_P(EndDuringMoveByLinkTest, TheMoveIsFinishedBeforeTheEnd) {
  const MoveByLinkStep& step = std::get<1>(GetParam());
  const std::vector<Injection> injections = {NoReplaceRefused(),
                                             {step.name, "signal=SIGTERM", "1"}};
  ASSERT_NO_FATAL_FAILURE(
      StartUnderStrace(terminal_, std::get<0>(GetParam()), {injections, {Games()}}));
  const bool folder = step.entry == Entry::Folder;
  ASSERT_TRUE(AnswerAttempt(terminal_, folder ? "c:\\games\\cards" : "c:\\games\\notes.txt",
                            folder ? "c:\\games\\deck" : "c:\\games\\memo.txt"));
  ASSERT_TRUE(terminal_.WaitForExit(kTracedWait));
  EXPECT_EQ(terminal_.Exit(), ExitStatus::Signal(SIGTERM));
  EXPECT_EQ(TreeOf(Tree()),
            folder ? WithEntryRenamed(TreeBefore(), "games/cards", "games/DECK")
                   : WithEntryRenamed(TreeBefore(), "games/notes.txt", "games/MEMO.TXT"));
  EXPECT_TRUE(SignalledAfter(TraceFile(), step.name, "SIGTERM"));
  EXPECT_TRUE(TerminalGivenBack(terminal_));
}

struct StepName {
  template <typename Info>
  std::string operator()(const Info& info) const {
    const MoveByLinkStep& step = std::get<1>(info.param);
    return ProgramLabel(std::get<0>(info.param)) + "_" +
           (step.entry == Entry::Folder ? "Folder_" : "File_") + step.name;
  }
};

INSTANTIATE_TEST_SUITE_P(Programs, EndDuringMoveByLinkTest,
                         testing::Combine(testing::ValuesIn(kPrograms),
                                          testing::ValuesIn(kMoveByLinkSteps)),
                         StepName());

// An NFS client keeps a deleted name that is still open as a hidden .nfsXXXX entry: the move by
// link closes its handle on the old name before it deletes that name in its private folder, so
// that the folder is empty and goes.
class MoveByLinkHandleTest : public InjectedRunTest,
                             public testing::TestWithParam<std::string_view> {
 protected:
  PtyTerminal terminal_;
};

TEST_P(MoveByLinkHandleTest, TheOldNamesHandleIsClosedBeforeTheDelete) {
  // The calls to see are only traced: a delay of a microsecond is all that is done to them.
  const FaultPlan plan{{NoReplaceRefused(), {"openat,close,unlinkat", "delay_exit=1", ""}}, {}};
  ASSERT_NO_FATAL_FAILURE(StartUnderStrace(terminal_, GetParam(), plan));
  ASSERT_TRUE(AnswerAttempt(terminal_, "c:\\games\\notes.txt", "c:\\games\\memo.txt"));
  ASSERT_TRUE(terminal_.WaitForExit(kTracedWait));
  EXPECT_EQ(TreeOf(Tree()), WithEntryRenamed(TreeBefore(), "games/notes.txt", "games/MEMO.TXT"));
  const std::vector<std::string> calls = TracedCalls(TraceFile());
  const std::regex opened(R"(^openat\(\d+, "notes.txt", [A-Z_|]*O_PATH[A-Z_|]*\)\s+= (\d+))");
  const std::regex deleted(R"(^unlinkat\(\d+, "old", 0\)\s+= 0)");
  std::string handle;
  std::size_t closedAt = calls.size();
  std::size_t deletedAt = calls.size();
  for (std::size_t k = 0; k < calls.size(); ++k) {
    std::smatch found;
    if (handle.empty() && std::regex_search(calls[k], found, opened)) handle = found[1];
    if (!handle.empty() && closedAt == calls.size() &&
        calls[k].starts_with("close(" + handle + ")")) {
      closedAt = k;
    }
    if (deletedAt == calls.size() && std::regex_search(calls[k], deleted)) deletedAt = k;
  }
  ASSERT_FALSE(handle.empty()) << testing::PrintToString(calls);
  ASSERT_LT(deletedAt, calls.size()) << testing::PrintToString(calls);
  EXPECT_LT(closedAt, deletedAt) << testing::PrintToString(calls);
}

INSTANTIATE_TEST_SUITE_P(Programs, MoveByLinkHandleTest, testing::ValuesIn(kPrograms),
                         [](const auto& param) { return ProgramLabel(param.param); });

}  // namespace
}  // namespace renfold::test
