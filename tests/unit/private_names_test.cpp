/*
 * Checks the form of private names and which of them a cleaning run may delete from a folder. The
 * cleaning test fills a temporary folder from a table of cases, each with a function that makes
 * the entry and a flag for its expected fate. It lists the folder before the run, drops the lines
 * of the entries that should go, and compares the rest with a second listing. All entries must
 * exist before the first listing, since the expected result is derived from it.
 */
#include "console/host/linux/private_names.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/host/linux/owned_fd.h"
#include "tests/support/temp_dir.h"
#include "tests/unit/folder_listing.h"

namespace renfold::host::linux_host {
namespace {

namespace fs = std::filesystem;

TEST(PrivateName, NamesThisProcessAndTheNumber) {
  EXPECT_EQ(PrivateName(0), ".renfold-" + std::to_string(::getpid()) + "-0");
  EXPECT_EQ(PrivateName(12), ".renfold-" + std::to_string(::getpid()) + "-12");
}

// Gets an id that no process holds by ending a child at once and waiting for it. Without the wait
// the child would remain as a zombie and its id would still count as a process.
pid_t GonePid() {
  const pid_t child = ::fork();
  // _exit skips the exit handlers and stream buffers that the child copied from the test program.
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// One private name of a killed run (or of a live one), with what it holds, and whether a later
// run removes it.
struct Leftover {
  const char* what;
  std::string name;
  std::function<void(const fs::path& at, const fs::path& keptFile)> make;
  bool removed;
};

void Write(const fs::path& file, const char* content) {
  std::ofstream(file) << content;
}

TEST(RemoveLeftovers, RemovesWhatKilledRunsLeftWhereThatLosesNothing) {
  const test::TempDir temp("renfold-leftovers");
  const fs::path kept = temp.Path() / "KEPT.TXT";  // a file that has its name
  Write(kept, "kept");
  const std::string gone = ".renfold-" + std::to_string(GonePid()) + "-";
  // This process is alive but has made no private name here, so an entry with its id can only come
  // from before it.
  const std::string own = ".renfold-" + std::to_string(::getpid()) + "-";
  const std::string live = ".renfold-1-";  // the first process always runs
  const auto emptyFolder = [](const fs::path& at, const fs::path&) { fs::create_directory(at); };
  const auto secondLink = [](const fs::path& at, const fs::path& file) {
    fs::create_directory(at);
    fs::create_hard_link(file, at / "old");
  };
  // The cases share one gone id and differ in the number after it; "no number" cuts the final
  // dash, giving a name that ends in the id.
  const Leftover leftovers[] = {
      {"an empty folder", gone + "0", emptyFolder, true},
      {"a second link of a named file", gone + "1", secondLink, true},
      {"two second links", gone + "2",
       [](const fs::path& at, const fs::path& file) {
         fs::create_directory(at);
         fs::create_hard_link(file, at / "old");
         fs::create_hard_link(file, at / "new");
       },
       true},
      {"an earlier process of this id", own + "0", emptyFolder, true},
      {"an empty file", gone + "3", [](const fs::path& at, const fs::path&) { Write(at, ""); },
       true},
      {"a second link beside the name", gone + "4",
       [](const fs::path& at, const fs::path& file) { fs::create_hard_link(file, at); }, true},
      {"the only link of a file", gone + "5",
       [](const fs::path& at, const fs::path&) {
         fs::create_directory(at);
         Write(at / "old", "only here");
       },
       false},
      {"a second link beside the only link of another", gone + "6",
       [](const fs::path& at, const fs::path& file) {
         fs::create_directory(at);
         fs::create_hard_link(file, at / "old");
         Write(at / "new", "only here");
       },
       false},
      {"a folder", gone + "7",
       [](const fs::path& at, const fs::path&) { fs::create_directories(at / "sub"); }, false},
      {"a file with content", gone + "8",
       [](const fs::path& at, const fs::path&) { Write(at, "only here"); }, false},
      {"a symbolic link", gone + "9",
       [](const fs::path& at, const fs::path&) { fs::create_symlink("KEPT.TXT", at); }, false},
      {"a run that still runs", live + "0", emptyFolder, false},
      {"no number", gone.substr(0, gone.size() - 1), emptyFolder, false},
      {"no process", ".renfold-x-0", emptyFolder, false},
      {"another name", ".renfolder-0-0", emptyFolder, false},
  };
  for (const Leftover& leftover : leftovers) leftover.make(temp.Path() / leftover.name, kept);
  std::vector<std::string> expected;
  for (const std::string& line : test::ListingOf(temp.Path())) {
    bool stays = true;
    for (const Leftover& leftover : leftovers) {
      // The slash or space after the name keeps a longer name with the same beginning, such as one
      // ending in 12 beside one ending in 1, from matching.
      const bool inside = line.starts_with(leftover.name + "/") ||
                          line.starts_with(leftover.name + " ") || line == leftover.name;
      if (inside && leftover.removed) stays = false;
    }
    if (stays) expected.push_back(line);
  }
  const OwnedFd folder(::open(temp.Path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  RemoveLeftovers(folder.Get());
  EXPECT_EQ(test::ListingOf(temp.Path()), expected);
  // Six links exist before the run: the file's own name, one each from cases 1, 4 and 6, and two
  // from case 2. Only case 6 keeps its link, because its folder also holds the sole copy of other
  // content.
  EXPECT_EQ(fs::hard_link_count(kept), 2u);  // its own name and the link that stays
}

}  // namespace
}  // namespace renfold::host::linux_host
