/*
 * Checks the move of a folder onto a new name by way of an empty placeholder and a plain rename
 * over it, above all when another process steps in just before that rename. Each table row is one
 * such race. The fixture makes CARDS with a file inside, and the test hands the move a rename
 * function of its own, which first plays the row's interference and then answers as the row says.
 * The returned error and the whole tree on disk are compared afterwards. A last test takes the new
 * name from the start and expects no rename.
 */
#include "console/host/linux/folder_placeholder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "console/host/linux/owned_fd.h"
#include "tests/support/temp_dir.h"
#include "tests/unit/folder_listing.h"

namespace renfold::host::linux_host {
namespace {

namespace fs = std::filesystem;

// What another process does in the instant before the rename over the placeholder, in the
// folder (a descriptor) that holds CARDS and the placeholder DECK.
using Meanwhile = std::function<void(int folder)>;

// O_EXCL makes this fail when the name is already there, so a row has to clear the placeholder
// away before it writes a file called DECK. A failed ASSERT leaves only this function; the row's
// remaining steps still run.
void Write(int folder, const char* name, const char* content) {
  const OwnedFd file(::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  ASSERT_TRUE(file.Valid()) << name;
  ASSERT_EQ(::write(file.Get(), content, std::char_traits<char>::length(content)),
            static_cast<ssize_t>(std::char_traits<char>::length(content)));
}

// How the rename over the placeholder answers.
enum class Answer { kRenames, kFailsWithEio, kClaimsDoneButDoesNothing };

struct PlaceholderCase {
  const char* name;
  Meanwhile meanwhile;
  Answer answer;
  int error;                           // what the move answers (-1: any failure)
  std::vector<std::string> treeAfter;  // the folder's tree afterwards
};

// In the row where the old folder goes, CARDS is already ELSEWHERE when the real rename runs, so
// that answers ENOENT, and the missing DECK/ in the expected tree shows that the placeholder was
// cleaned up.
const PlaceholderCase kCases[] = {
    {"NothingHappensMeanwhile", [](int) {}, Answer::kRenames, 0, {"DECK/", "DECK/inside = kept"}},
    {"ARenameThatFailsRemovesThePlaceholder",
     [](int) {},
     Answer::kFailsWithEio,
     EIO,
     {"CARDS/", "CARDS/inside = kept"}},
    {"ARenameThatClaimsDoneButDidNothingIsAFailure",
     [](int) {},
     Answer::kClaimsDoneButDoesNothing,
     EACCES,
     {"CARDS/", "CARDS/inside = kept"}},
    {"TheOldFolderGoneMeanwhile",
     [](int dir) { ::renameat(dir, "CARDS", dir, "ELSEWHERE"); },
     Answer::kRenames,
     ENOENT,
     {"ELSEWHERE/", "ELSEWHERE/inside = kept"}},
    // Another process's entries under the new name are never replaced nor removed.
    {"APlaceholderFilledMeanwhileIsLeftToItsFiller",
     [](int dir) {
       const OwnedFd deck(::openat(dir, "DECK", O_PATH | O_DIRECTORY | O_CLOEXEC));
       Write(deck.Get(), "theirs", "theirs");
     },
     Answer::kRenames,
     -1,
     {"CARDS/", "CARDS/inside = kept", "DECK/", "DECK/theirs = theirs"}},
    {"APlaceholderReplacedByAFolderWithContentKeepsIt",
     [](int dir) {
       ::unlinkat(dir, "DECK", AT_REMOVEDIR);
       ::mkdirat(dir, "DECK", 0755);
       const OwnedFd deck(::openat(dir, "DECK", O_PATH | O_DIRECTORY | O_CLOEXEC));
       Write(deck.Get(), "theirs", "theirs");
     },
     Answer::kRenames,
     -1,
     {"CARDS/", "CARDS/inside = kept", "DECK/", "DECK/theirs = theirs"}},
    {"APlaceholderReplacedByAFileKeepsIt",
     [](int dir) {
       ::unlinkat(dir, "DECK", AT_REMOVEDIR);
       Write(dir, "DECK", "theirs");
     },
     Answer::kRenames,
     ENOTDIR,
     {"CARDS/", "CARDS/inside = kept", "DECK = theirs"}},
    {"AnEmptyFolderOfAnotherIsNotRemovedAfterAFailure",
     [](int dir) {
       ::unlinkat(dir, "DECK", AT_REMOVEDIR);
       ::mkdirat(dir, "DECK", 0755);
     },
     Answer::kFailsWithEio,
     EIO,
     {"CARDS/", "CARDS/inside = kept", "DECK/"}},
    // The placeholder moved aside for an empty folder of another process: that empty folder is
    // what the rename replaces (the window the placeholder leaves), and the move is done.
    {"APlaceholderMovedAsideForAnEmptyFolder",
     [](int dir) {
       ::renameat(dir, "DECK", dir, "ASIDE");
       ::mkdirat(dir, "DECK", 0755);
     },
     Answer::kRenames,
     0,
     {"ASIDE/", "DECK/", "DECK/inside = kept"}},
};

// GoogleTest finds this by argument lookup and prints the row's name in place of a dump of its
// bytes.
void PrintTo(const PlaceholderCase& c, std::ostream* out) {
  *out << c.name;
}

class FolderPlaceholderTest : public testing::TestWithParam<PlaceholderCase> {
 protected:
  // The file tells the moved folder from an empty one: DECK/inside means that CARDS arrived, a
  // bare DECK/ that it did not. The temporary stream closes at the end of its statement, so the
  // content is on disk before the test starts.
  void SetUp() override {
    fs::create_directory(temp_.Path() / "CARDS");
    std::ofstream(temp_.Path() / "CARDS/inside") << "kept";
  }
  int Folder() const { return folder_.Get(); }

  // Declared before folder_, whose initialiser needs the path; destruction runs the other way, so
  // the descriptor closes first.
  test::TempDir temp_{"renfold-placeholder"};
  OwnedFd folder_{::open(temp_.Path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
};

TEST_P(FolderPlaceholderTest, NothingWithContentIsEverReplacedAndNothingOfItsOwnStays) {
  const PlaceholderCase& c = GetParam();
  int calls = 0;
  const auto renameAt2 = [&](int oldDir, const char* oldName, int newDir, const char* newName,
                             unsigned flags) {
    ++calls;
    EXPECT_EQ(flags, 0u);  // the plain rename
    // Runs inside the rename call, when the placeholder already exists and nothing has been moved
    // yet.
    c.meanwhile(Folder());
    switch (c.answer) {
      case Answer::kRenames:
        return ::renameat(oldDir, oldName, newDir, newName);
      case Answer::kFailsWithEio:
        errno = EIO;
        return -1;
      // Success is reported with CARDS still in place, so the move must look for itself; the row
      // expects EACCES and no placeholder.
      case Answer::kClaimsDoneButDoesNothing:
        return 0;
    }
    return -1;
  };
  const int error = MoveFolderOverPlaceholder(Folder(), "CARDS", Folder(), "DECK", renameAt2);
  EXPECT_EQ(calls, 1);
  // A rename onto a folder with content may answer ENOTEMPTY or EEXIST, so those rows ask only for
  // some failure.
  if (c.error < 0) {
    EXPECT_NE(error, 0);
  } else {
    EXPECT_EQ(error, c.error);
  }
  EXPECT_EQ(test::ListingOf(temp_.Path()), c.treeAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, FolderPlaceholderTest, testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(FolderPlaceholder, ATakenNewNameIsRefusedBeforeAnyRename) {
  const test::TempDir temp("renfold-placeholder");
  fs::create_directory(temp.Path() / "CARDS");
  fs::create_directory(temp.Path() / "DECK");
  const OwnedFd folder(::open(temp.Path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  int calls = 0;
  // Touches nothing on disk, so the listing below shows what the move did by itself: the empty
  // DECK it found was not removed as if it were its own placeholder.
  const auto count = [&calls](int, const char*, int, const char*, unsigned) { return ++calls; };
  EXPECT_EQ(MoveFolderOverPlaceholder(folder.Get(), "CARDS", folder.Get(), "DECK", count), EEXIST);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(test::ListingOf(temp.Path()), (std::vector<std::string>{"CARDS/", "DECK/"}));
}

}  // namespace
}  // namespace renfold::host::linux_host
