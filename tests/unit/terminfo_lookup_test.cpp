#include "console/host/linux/terminfo_lookup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/temp_dir.h"
#include "tests/unit/terminfo_entries.h"

namespace renfold::host::linux_host {
namespace {

using terminal::TerminfoEnvironment;

class TerminfoLookupTest : public ::testing::Test {
 protected:
  // Writes an entry of the name in a folder under the test's own, made as tic makes it.
  std::string Folder(const std::string& folder, const std::string& name, const std::string& entry) {
    const std::filesystem::path under = dir_.Path() / folder / name.substr(0, 1);
    std::filesystem::create_directories(under);
    std::ofstream(under / name, std::ios::binary) << entry;
    return (dir_.Path() / folder).string();
  }

  test::TempDir dir_;
};

TEST_F(TerminfoLookupTest, TheFirstEntryFoundDecides) {
  const std::string eight = Folder("eight", "renfold-t", test::EntryWithColours(0432, 8));
  const std::string many = Folder("many", "renfold-t", test::EntryWithColours(01036, 256));
  const std::string dirs = eight + ":" + many;
  EXPECT_EQ(TerminfoColours("renfold-t", {.terminfoDirs = dirs.c_str()}), 8);
  const std::string reversed = many + ":" + eight;
  EXPECT_EQ(TerminfoColours("renfold-t", {.terminfoDirs = reversed.c_str()}), 256);
  // TERMINFO set: that folder alone.
  EXPECT_EQ(TerminfoColours("renfold-t", {.terminfo = many.c_str(), .terminfoDirs = dirs.c_str()}),
            256);
  EXPECT_EQ(TerminfoColours("renfold-other", {.terminfo = many.c_str()}), std::nullopt);
  // HOME's own folder comes first.
  Folder("home/.terminfo", "renfold-t", test::EntryWithColours(0432, 16));
  const std::string home = (dir_.Path() / "home").string();
  EXPECT_EQ(TerminfoColours("renfold-t", {.home = home.c_str(), .terminfoDirs = dirs.c_str()}), 16);
}

// A found entry that says nothing of colours is not passed over for a later one.
TEST_F(TerminfoLookupTest, AnEntryWithoutColoursSaysNothing) {
  const std::string none = Folder("none", "renfold-t", test::EntryWithColours(0432, -1));
  const std::string eight = Folder("eight", "renfold-t", test::EntryWithColours(0432, 8));
  const std::string dirs = none + ":" + eight;
  EXPECT_EQ(TerminfoColours("renfold-t", {.terminfoDirs = dirs.c_str()}), std::nullopt);
  EXPECT_EQ(TerminfoColours(nullptr, {.terminfoDirs = dirs.c_str()}), std::nullopt);
  EXPECT_EQ(TerminfoColours("../eight/r/renfold-t", {.terminfo = none.c_str()}), std::nullopt);
}

// Something else under the entry's name (a FIFO, a folder) is passed over without waiting.
TEST_F(TerminfoLookupTest, OnlyARegularFileIsAnEntry) {
  const std::string eight = Folder("eight", "renfold-t", test::EntryWithColours(0432, 8));
  std::filesystem::create_directories(dir_.Path() / "fifo" / "r");
  ASSERT_EQ(::mkfifo((dir_.Path() / "fifo" / "r" / "renfold-t").c_str(), 0600), 0);
  std::filesystem::create_directories(dir_.Path() / "folder" / "r" / "renfold-t");
  const std::string dirs =
      (dir_.Path() / "fifo").string() + ":" + (dir_.Path() / "folder").string() + ":" + eight;
  EXPECT_EQ(TerminfoColours("renfold-t", {.terminfoDirs = dirs.c_str()}), 8);
}

}  // namespace
}  // namespace renfold::host::linux_host
