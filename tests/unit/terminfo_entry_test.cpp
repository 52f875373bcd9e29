/*
 * Checks the reading of a compiled terminfo entry held in memory, and the folders and paths where
 * an entry is looked for. The entries are built byte by byte by the helpers, so each can be
 * spoiled at a known place, and the folders and paths are compared as strings without touching the
 * file system.
 */
#include "console/host/terminal/terminfo_entry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/unit/terminfo_entries.h"

namespace renfold::host::terminal {
namespace {

using test::CompiledEntry;
using test::EntryWithColours;
using test::kExtendedNumbersMagic;
using test::kLegacyMagic;

// Both formats, with the flags' count odd and even (the numbers begin on an even byte).
TEST(TerminfoColours, ReadFromBothFormats) {
  for (const int magic : {kLegacyMagic, kExtendedNumbersMagic}) {
    // The header has 12 bytes and the names 26 with their NUL, together 38. One flag makes 39, so
    // a padding byte must be skipped before the numbers; with 0 or 2 flags there is none.
    for (const int flags : {0, 1, 2, 5}) {
      for (const int colours : {8, 16, 256}) {
        EXPECT_EQ(TerminfoColours(EntryWithColours(magic, colours, flags)), colours)
            << "magic " << magic << ", " << flags << " flags";
      }
    }
  }
  // Only the extended numbers hold more than 32767.
  EXPECT_EQ(TerminfoColours(EntryWithColours(kExtendedNumbersMagic, 0x1000000)), 0x1000000);
}

TEST(TerminfoColours, NothingForAnEntryWithoutColoursOrNotAnEntry) {
  const std::string eight = EntryWithColours(kLegacyMagic, 8);
  struct Case {
    const char* name;
    std::string entry;
  };
  // The whole entry has 68 bytes: 38 before the numbers, then 15 of two bytes. max_colors, the
  // 14th, is at 64, so dropping four bytes cuts just before it. The header cut leaves 11 of 12
  // bytes, and the count at bytes 6 and 7 becomes -1. The short entry has 13 numbers, each 8, so
  // reading a neighbour by mistake would show up as an 8.
  const Case cases[] = {
      {"absent", EntryWithColours(kLegacyMagic, -1)},
      {"cancelled", EntryWithColours(kExtendedNumbersMagic, -2)},
      {"too few numbers",
       CompiledEntry(kLegacyMagic, "short", 0, std::vector<std::int64_t>(13, 8))},
      {"another magic", "\x1b\x02" + eight.substr(2)},
      {"cut in the numbers", eight.substr(0, eight.size() - 4)},
      {"cut in the header", eight.substr(0, 11)},
      {"empty", ""},
      {"a negative count", eight.substr(0, 6) + "\xff\xff" + eight.substr(8)},
  };
  for (const Case& c : cases) EXPECT_EQ(TerminfoColours(c.entry), std::nullopt) << c.name;
  // The entry the cases were cut from still reads as 8, so it is the damage that makes them fail.
  EXPECT_EQ(TerminfoColours(eight), 8);
}

// As terminfo(5) says: TERMINFO alone when it is set; else $HOME/.terminfo, TERMINFO_DIRS (an
// empty element the system location), the system's folders; each once.
TEST(TerminfoFolders, SearchedAsTerminfoSays) {
  const std::vector<std::string> system = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
  const auto with = [&system](std::vector<std::string> first) {
    first.insert(first.end(), system.begin(), system.end());
    return first;
  };
  struct Case {
    TerminfoEnvironment environment;
    std::vector<std::string> folders;
  };
  // An empty TERMINFO or HOME counts as unset, but an empty TERMINFO_DIRS is one empty element and
  // moves /usr/share/terminfo to the front. A folder named twice keeps its first place: with
  // "/a::/b" the system location stands between the two and is not repeated at the end.
  const Case cases[] = {
      {{}, system},
      {{.terminfo = "/mine", .home = "/home/u", .terminfoDirs = "/a:/b"}, {"/mine"}},
      {{.terminfo = "", .home = "/home/u"}, with({"/home/u/.terminfo"})},
      {{.home = ""}, system},
      {{.home = "/home/u", .terminfoDirs = "/a:/b"}, with({"/home/u/.terminfo", "/a", "/b"})},
      {{.terminfoDirs = "/a::/b"},
       {"/a", "/usr/share/terminfo", "/b", "/etc/terminfo", "/lib/terminfo"}},
      {{.terminfoDirs = ":/a"}, {"/usr/share/terminfo", "/a", "/etc/terminfo", "/lib/terminfo"}},
      {{.terminfoDirs = ""}, {"/usr/share/terminfo", "/etc/terminfo", "/lib/terminfo"}},
      {{.terminfoDirs = "/lib/terminfo:/a:/a"},
       {"/lib/terminfo", "/a", "/etc/terminfo", "/usr/share/terminfo"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TerminfoFolders(c.environment), c.folders)
        << "TERMINFO=" << (c.environment.terminfo ? c.environment.terminfo : "(unset)")
        << " HOME=" << (c.environment.home ? c.environment.home : "(unset)") << " TERMINFO_DIRS="
        << (c.environment.terminfoDirs ? c.environment.terminfoDirs : "(unset)");
  }
}

TEST(TerminfoEntryPath, UnderTheFirstCharactersFolderAndOnlyForAName) {
  EXPECT_EQ(TerminfoEntryPath("/usr/share/terminfo", "xterm-256color"),
            "/usr/share/terminfo/x/xterm-256color");
  EXPECT_EQ(TerminfoEntryPath("/t", "Eterm"), "/t/E/Eterm");
  // Names that could lead out of the folder or name no file give no path. The last one is built
  // with its length, as a plain literal would end at the NUL and pass as "a".
  for (const std::string& name :
       {std::string(), std::string("."), std::string(".."), std::string("../../etc/passwd"),
        std::string("a/b"), std::string(256, 'x'), std::string("a\0b", 3)}) {
    EXPECT_EQ(TerminfoEntryPath("/t", name), std::nullopt) << testing::PrintToString(name);
  }
  // The longest name accepted: 255 characters pass, the 256 above do not.
  EXPECT_TRUE(TerminfoEntryPath("/t", std::string(255, 'x')).has_value());
}

}  // namespace
}  // namespace renfold::host::terminal
