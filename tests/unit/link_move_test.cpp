#include "console/host/linux/link_move.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "console/host/linux/dos_rename.h"
#include "console/host/linux/owned_fd.h"
#include "tests/support/temp_dir.h"
#include "tests/unit/folder_listing.h"

namespace renfold::host::linux_host {
namespace {

namespace fs = std::filesystem;

std::string Own(int number) {
  return ".renfold-" + std::to_string(::getpid()) + "-" + std::to_string(number);
}

class LinkMoveTest : public testing::Test {
 protected:
  void SetUp() override { std::ofstream(Path("NOTES.TXT")) << "notes"; }
  fs::path Path(const std::string& name) const { return temp_.Path() / name; }
  int Folder() const { return folder_.Get(); }
  std::vector<std::string> Listing() const { return test::ListingOf(temp_.Path()); }

  // The move with the plain renames passed to the system, each after `meanwhile` has run for
  // the rename that takes the named entry away.
  int Move(const std::string& takenName = {}, const std::function<void()>& meanwhile = {}) const {
    return MoveFileByLink(
        Folder(), "NOTES.TXT", Folder(), "MEMO.TXT",
        [&](int oldDir, const char* oldName, int newDir, const char* newName, unsigned flags) {
          if (meanwhile && takenName == oldName) meanwhile();
          return SystemRenameAt2(oldDir, oldName, newDir, newName, flags);
        });
  }

  test::TempDir temp_{"renfold-link-move"};
  OwnedFd folder_{::open(temp_.Path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
};

TEST_F(LinkMoveTest, MovesTheFileAndLeavesNothingOfItsOwn) {
  EXPECT_EQ(Move(), 0);
  EXPECT_EQ(Listing(), std::vector<std::string>{"MEMO.TXT = notes"});
  EXPECT_EQ(fs::hard_link_count(Path("MEMO.TXT")), 1u);
}

// Whatever another process puts under the old name while it is being taken is given back under
// that name, a folder too (it cannot be linked back); the new name goes again.
TEST_F(LinkMoveTest, AnEntryPutUnderTheOldNameMeanwhileIsPutBack) {
  struct Swap {
    const char* name;
    std::function<void(const fs::path& notes)> put;
    std::vector<std::string> after;
  };
  const Swap swaps[] = {
      {"AFile",
       [](const fs::path& notes) { std::ofstream(notes) << "other"; },
       {"NOTES.TXT = other", "SAVED.TXT = notes"}},
      {"AFolder",
       [](const fs::path& notes) {
         fs::create_directory(notes);
         std::ofstream(notes / "inner") << "inner";
       },
       {"NOTES.TXT/", "NOTES.TXT/inner = inner", "SAVED.TXT = notes"}},
      {"AnEmptyFolder",
       [](const fs::path& notes) { fs::create_directory(notes); },
       {"NOTES.TXT/", "SAVED.TXT = notes"}},
  };
  for (const Swap& swap : swaps) {
    fs::remove_all(Path("NOTES.TXT"));
    fs::remove_all(Path("SAVED.TXT"));
    std::ofstream(Path("NOTES.TXT")) << "notes";
    const int error = Move("NOTES.TXT", [&] {
      fs::rename(Path("NOTES.TXT"), Path("SAVED.TXT"));
      swap.put(Path("NOTES.TXT"));
    });
    EXPECT_EQ(error, EACCES) << swap.name;
    EXPECT_EQ(Listing(), swap.after) << swap.name;
  }
}

// Private names taken by leftovers that cannot go (each holds the only link of a file) never
// run out: the move takes the next free one and leaves the others as they were.
TEST_F(LinkMoveTest, PrivateNamesTakenByLeftoversNeverRunOut) {
  std::vector<std::string> expected = {"MEMO.TXT = notes"};
  for (int number = 0; number < 12; ++number) {
    fs::create_directory(Path(Own(number)));
    std::ofstream(Path(Own(number) + "/old")) << "only link " << number;
    expected.push_back(Own(number) + "/");
    expected.push_back(Own(number) + "/old = only link " + std::to_string(number));
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Move(), 0);
  EXPECT_EQ(Listing(), expected);
}

pid_t GonePid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// What runs that were killed left beside the old name goes where that loses nothing.
TEST_F(LinkMoveTest, LeftoversOfKilledRunsGoFirst) {
  const std::string gone = ".renfold-" + std::to_string(GonePid()) + "-0";
  fs::create_directory(Path(gone));
  std::ofstream(Path("KEPT.TXT")) << "kept";
  fs::create_hard_link(Path("KEPT.TXT"), Path(gone + "/old"));
  EXPECT_EQ(Move(), 0);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"KEPT.TXT = kept", "MEMO.TXT = notes"}));
}

}  // namespace
}  // namespace renfold::host::linux_host
