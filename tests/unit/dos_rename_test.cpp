#include "console/host/linux/dos_rename.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/host/cp437.h"
#include "console/host/linux/dos_path.h"
#include "console/host/linux/owned_fd.h"
#include "tests/support/temp_dir.h"

namespace renfold::host::linux_host {
namespace {

namespace fs = std::filesystem;

// A temporary tree: c/ is drive C:, z/ is drive Z:, outside/ is reachable only through links.
class RenameTree : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "c");
    fs::create_directories(root_ / "z");
    fs::create_directories(root_ / "outside");
  }
  DosRename Service(RenameAt2Function renameAt2 = SystemRenameAt2) const {
    return DosRename((root_ / "c").string(), (root_ / "z").string(), std::move(renameAt2));
  }
  void Folder(const std::string& path) const { fs::create_directories(root_ / path); }
  void File(const std::string& path, const std::string& content = "data") const {
    fs::create_directories((root_ / path).parent_path());
    std::ofstream(root_ / path) << content;
  }
  bool Exists(const std::string& path) const {
    return fs::exists(fs::symlink_status(root_ / path));
  }
  std::string Content(const std::string& path) const {
    std::ifstream in(root_ / path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Every entry of the tree with its kind and, for a file, its content.
  std::vector<std::string> Snapshot() const {
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      std::string line = fs::relative(entry.path(), root_).string();
      if (entry.is_symlink()) {
        line += " -> " + fs::read_symlink(entry.path()).string();
      } else if (entry.is_directory()) {
        line += "/";
      } else {
        line += " = " + Content(fs::relative(entry.path(), root_).string());
      }
      entries.push_back(line);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
  }

  const test::TempDir temp_{"renfold-rename"};
  const fs::path& root_ = temp_.Path();
};

// A file system without the no-replace flag (see RefuseTheFlag below).
RenameAt2Function RefuseFlag();

struct CodeCase {
  const char* oldName;
  const char* newName;
  int code;
};

TEST_F(RenameTree, RefusalsCarryTheirCodesAndChangeNothing) {
  Folder("c/GAMES/CARDS");
  Folder("c/GAMES/EMPTY");
  File("c/GAMES/FILE.TXT");
  Folder("c/OTHER");
  Folder("z/GAMES");
  const CodeCase cases[] = {
      {"C:\\GAMES\\CARDS", "Z:\\GAMES\\CARDS", 17},
      {"C:\\NOPE", "Z:\\NOPE", 17},  // the drives first
      {"C:\\", "C:\\X", 16},         // the root of a drive
      {"C:", "C:\\NOPE\\X", 16},
      {"C:\\NOPE", "C:\\X", 2},
      {"C:\\GAMES\\NOPE", "C:\\GAMES\\X", 2},
      {"C:\\NOPE\\CARDS", "C:\\X", 3},                 // a folder on the way is missing
      {"C:\\GAMES\\FILE.TXT\\X", "C:\\GAMES\\Y", 3},   // or is a file
      {"C:\\GAMES\\CARDS", "C:\\NOPE\\CARDS", 3},      // the new parent is missing
      {"C:\\GAMES\\CARDS", "C:\\GAMES\\FILE.TXT", 5},  // an existing file
      {"C:\\GAMES\\CARDS", "C:\\GAMES\\EMPTY", 5},     // an existing empty folder
      {"C:\\GAMES\\CARDS", "C:\\GAMES\\empty", 5},     // compared without case
      {"C:\\GAMES\\CARDS", "C:\\GAMES\\CARDS", 5},     // itself
      {"C:\\GAMES\\CARDS", "C:\\OTHER\\CARDS", 5},     // a folder keeps its parent
      {"C:\\GAMES\\CARDS", "C:\\GAMES\\CARDS\\X", 5},  // not into itself
      {"C:\\GAMES\\CARDS", "C:\\", 5},
      {"C:\\GAMES\\C*RDS", "C:\\GAMES\\X", 3},  // wildcards anywhere
      {"C:\\G?MES\\CARDS", "C:\\GAMES\\X", 3},
      {"C:\\GAMES\\CARDS", "C:\\GAMES\\X*", 3},
      {"C:\\GAMES\\CARDS", "C:\\G*\\X", 3},
      {"Q:\\GAMES", "Q:\\X", 3},  // no such drive
      {"C:\\GAMES\\CARDS", "Q:\\X", 3},
      {"GAMES", "C:\\X", 3},
      {"C:\\GAMES\\", "C:\\X", 3},  // empty names
      {"C:\\\\GAMES", "C:\\X", 3},
      {"C:\\GAMES\\.\\CARDS", "C:\\GAMES\\X", 3},  // "." and ".." are not resolved here
      {"C:\\GAMES\\CARDS", "C:\\GAMES\\..\\X", 3},
  };
  const DosRename service = Service();
  const auto before = Snapshot();
  for (const auto& c : cases) {
    const RenameResult result = service.Rename(c.oldName, c.newName);
    EXPECT_EQ(result.dosError, c.code) << c.oldName << " to " << c.newName;
    EXPECT_EQ(result.hardware, HardwareFailure::kNone) << c.oldName << " to " << c.newName;
  }
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(RenameTree, RenamesAFolderUnderTheNameAsPrepared) {
  Folder("c/games/cards");
  File("c/games/cards/inside", "kept");
  const RenameResult result = Service().Rename("C:\\GAMES\\CARDS", "C:\\GAMES\\SOLITAIR.E");
  EXPECT_EQ(result.dosError, 0);
  EXPECT_FALSE(Exists("c/games/cards"));
  EXPECT_EQ(Content("c/games/SOLITAIR.E/inside"), "kept");
}

TEST_F(RenameTree, LowerCaseDosNamesAndForwardSlashes) {
  Folder("c/GAMES/CARDS");
  EXPECT_EQ(Service().Rename("c:/games/cards", "c:\\GAMES/deck").dosError, 0);
  EXPECT_TRUE(Exists("c/GAMES/deck"));  // created as given
}

TEST_F(RenameTree, AnExactNameWinsOverOthersOfAnotherCase) {
  Folder("c/GAMES");
  Folder("c/games");
  File("c/GAMES/A");
  EXPECT_EQ(Service().Rename("C:\\GAMES\\A", "C:\\GAMES\\B").dosError, 0);
  EXPECT_TRUE(Exists("c/GAMES/B"));
}

TEST_F(RenameTree, TwoNamesOfAnotherCaseAreAmbiguous) {
  Folder("c/Games/X");
  Folder("c/games/X");
  const DosRename service = Service();
  const auto before = Snapshot();
  EXPECT_EQ(service.Rename("C:\\GAMES", "C:\\NEW").dosError, 5);
  EXPECT_EQ(service.Rename("C:\\GAMES\\X", "C:\\GAMES\\Y").dosError, 5);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(RenameTree, AFileMayMoveToAnotherFolder) {
  File("c/GAMES/FILE.TXT", "moved");
  Folder("c/OTHER");
  EXPECT_EQ(Service().Rename("C:\\GAMES\\FILE.TXT", "C:\\OTHER\\NEW.TXT").dosError, 0);
  EXPECT_FALSE(Exists("c/GAMES/FILE.TXT"));
  EXPECT_EQ(Content("c/OTHER/NEW.TXT"), "moved");
}

TEST_F(RenameTree, DriveZIsItsOwnFolder) {
  Folder("z/GAMES/CARDS");
  EXPECT_EQ(Service().Rename("z:\\GAMES\\CARDS", "Z:\\GAMES\\DECK").dosError, 0);
  EXPECT_TRUE(Exists("z/GAMES/DECK"));
}

TEST_F(RenameTree, LinksAreNotFollowedOnTheWay) {
  Folder("outside/X");
  fs::create_directory_symlink(root_ / "outside", root_ / "c/LINK");
  const DosRename service = Service();
  const auto before = Snapshot();
  EXPECT_EQ(service.Rename("C:\\LINK\\X", "C:\\LINK\\Y").dosError, 3);
  EXPECT_EQ(Snapshot(), before);
  // The link itself is an entry like a file.
  EXPECT_EQ(service.Rename("C:\\LINK", "C:\\NEWLINK").dosError, 0);
  EXPECT_TRUE(fs::is_symlink(root_ / "c/NEWLINK"));
  EXPECT_TRUE(Exists("outside/X"));
}

TEST_F(RenameTree, HostNamesAreSeenInCodePage437) {
  Folder("c/\xC3\xA4");       // a-umlaut: 0x84 in code page 437
  Folder("c/a\xFF");          // not UTF-8: not visible
  Folder("c/b\xE2\x98\xBA");  // U+263A is no code page 437 character: not visible
  const DosRename service = Service();
  EXPECT_EQ(service.Rename("C:\\A", "C:\\X").dosError, 2);
  EXPECT_EQ(service.Rename("C:\\B\x01", "C:\\X").dosError, 2);
  EXPECT_EQ(service.Rename("C:\\\x84", "C:\\\x8E").dosError, 0);
  EXPECT_TRUE(Exists("c/\xC3\x84"));  // A-umlaut
}

// DOS has no name with a blank base: " .GIT" must not reach the hidden host entry .git, nor make
// one, with the flag or without it.
TEST_F(RenameTree, NamesWithABlankBaseReachNoHiddenEntryAndAreNeverMade) {
  Folder("c/.git/objects");
  Folder("c/.ssh");
  File("c/.txt", "hidden");
  Folder("c/CARDS");
  const CodeCase cases[] = {
      {"C:\\ .GIT", "C:\\X", 2},        {"C:\\ .ssh", "C:\\X", 2},
      {"C:\\    .TXT", "C:\\X.TXT", 2}, {"C:\\ .GIT\\OBJECTS", "C:\\X", 3},
      {"C:\\CARDS", "C:\\ .NPM", 3},    {"C:\\CARDS", "C:\\    .TXT", 3},
      {"C:\\CARDS", "C:\\ .GIT\\X", 3},
  };
  const auto before = Snapshot();
  for (const RenameAt2Function& renameAt2 : {RenameAt2Function(SystemRenameAt2), RefuseFlag()}) {
    const DosRename service = Service(renameAt2);
    for (const auto& c : cases) {
      EXPECT_EQ(service.Rename(c.oldName, c.newName).dosError, c.code)
          << c.oldName << " to " << c.newName;
    }
  }
  EXPECT_EQ(Snapshot(), before);
}

TEST(DosNameForm, DropsTrailingDotsAndBlanksAndBlanksBeforeTheDot) {
  const std::pair<const char*, const char*> cases[] = {
      {"SOL", "SOL"},      {"SOL.", "SOL"},     {"SOL  ", "SOL"},        {"SOL .A", "SOL.A"},
      {"SOL.A ", "SOL.A"}, {"SOL. .", "SOL"},   {"SOL..", "SOL"},        {" SOL", " SOL"},
      {"S O.L", "S O.L"},  {"SOL.A.", "SOL.A"}, {"SOL .A B", "SOL.A B"}, {"...", ""},
      {" ", ""},
  };
  for (const auto& [name, form] : cases) EXPECT_EQ(DosNameForm(name), form) << name;
}

TEST_F(RenameTree, NamesAreComparedAndCreatedInTheirDosForm) {
  Folder("c/games/cards");
  Folder("c/games/SOL");
  File("c/games/readme", "text");
  const DosRename service = Service();
  const auto before = Snapshot();
  // An existing SOL is the name SOL. and SOL with blanks: never a second entry beside it.
  EXPECT_EQ(service.Rename("C:\\GAMES\\CARDS", "C:\\GAMES\\SOL.").dosError, 5);
  EXPECT_EQ(service.Rename("C:\\GAMES\\CARDS", "C:\\GAMES\\SOL  ").dosError, 5);
  EXPECT_EQ(service.Rename("C:\\GAMES\\CARDS", "C:\\GAMES\\sol .").dosError, 5);
  EXPECT_EQ(service.Rename("C:\\GAMES\\CARDS", "C:\\GAMES\\ .").dosError, 3);  // no name left
  EXPECT_EQ(Snapshot(), before);
  // The old name and the folders on the way in their DOS form find the host's entries.
  EXPECT_EQ(service.Rename("C:\\GAMES.\\CARDS.", "C:\\GAMES \\SOL .A").dosError, 0);
  EXPECT_TRUE(Exists("c/games/SOL.A"));
  EXPECT_FALSE(Exists("c/games/cards"));
  EXPECT_EQ(service.Rename("c:\\games\\readme  ", "c:\\games\\README.TXT.").dosError, 0);
  EXPECT_EQ(Content("c/games/README.TXT"), "text");
}

// Where both paths go through the same folders, each is read once for both; the answers and
// their order stay those of two walks one after the other.
TEST_F(RenameTree, PathsThatShareFoldersAreResolvedTogether) {
  struct SharedCase {
    const char* oldName;
    const char* newName;
    int code;
    const char* created;  // what exists afterwards when the rename is done
  };
  const SharedCase cases[] = {
      {"C:\\GAMES\\CARDS", "C:\\games\\Deck", 0, "c/games/Deck"},
      {"C:\\GAMES\\CARDS\\INSIDE", "C:\\GAMES\\UP", 0, "c/games/UP"},         // a file moves up
      {"C:\\GAMES\\TOP", "C:\\Games\\CARDS\\DOWN", 0, "c/games/cards/DOWN"},  // and down
      {"C:\\GAMES\\CARDS", "C:\\GAMES\\PACK", 5, nullptr},                    // two of that name
      {"C:\\GAMES\\NOPE", "C:\\NOPE\\X", 2, nullptr},                         // the old entry first
      {"C:\\GAMES\\NOPE\\X", "C:\\GAMES\\PACK", 3, nullptr},                  // the old path first
      {"C:\\GAMES\\CARDS", "C:\\GAMES\\PACK\\X", 5, nullptr},  // an ambiguous folder on the way
      {"C:\\GAMES\\CARDS", "C:\\GAMES\\NOPE\\X", 3, nullptr},
      {"C:\\GAMES\\CARDS", "C:\\GAMES\\CARDS\\X", 5, nullptr},  // not into itself
      {"C:\\GAMES\\CARDS", "C:\\GAMES\\CARDS", 5, nullptr},
      {"C:\\GAMES\\CARDS", "C:\\GAMES\\OTHER\\CARDS", 5, nullptr},  // a folder keeps its parent
  };
  for (const auto& c : cases) {
    fs::remove_all(root_ / "c");
    Folder("c/games/cards");
    File("c/games/cards/inside", "kept");
    File("c/games/top", "top");
    Folder("c/games/pack");
    Folder("c/games/PACK");
    Folder("c/games/other");
    const auto before = Snapshot();
    EXPECT_EQ(Service().Rename(c.oldName, c.newName).dosError, c.code)
        << c.oldName << " to " << c.newName;
    if (c.created != nullptr) {
      EXPECT_TRUE(Exists(c.created)) << c.oldName << " to " << c.newName;
    } else {
      EXPECT_EQ(Snapshot(), before) << c.oldName << " to " << c.newName;
    }
  }
}

TEST_F(RenameTree, ManyEntriesAreSearchedInOnePassForBothNames) {
  Folder("c/wide");
  for (int i = 0; i < 3000; ++i) File("c/wide/entry" + std::to_string(i), "");
  Folder("c/wide/cards");
  Folder("c/wide/Taken");
  const DosRename service = Service();
  EXPECT_EQ(service.Rename("C:\\WIDE\\CARDS", "C:\\WIDE\\TAKEN").dosError, 5);
  EXPECT_EQ(service.Rename("C:\\WIDE\\CARDS", "C:\\WIDE\\ENTRY2999").dosError, 5);
  EXPECT_EQ(service.Rename("C:\\WIDE\\CARDS", "C:\\WIDE\\DECK").dosError, 0);
  EXPECT_TRUE(Exists("c/wide/DECK"));
}

// A rename call that first lets another entry take the new name, as a concurrent program might.
RenameAt2Function TakeNameFirst(bool asFolder, int answerErrno) {
  return [asFolder, answerErrno](int oldDir, const char* oldName, int newDir, const char* newName,
                                 unsigned flags) {
    if (asFolder) {
      ::mkdirat(newDir, newName, 0700);
    } else {
      ::close(::openat(newDir, newName, O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    }
    if (answerErrno != 0) {
      errno = answerErrno;
      return -1;
    }
    return SystemRenameAt2(oldDir, oldName, newDir, newName, flags);
  };
}

TEST_F(RenameTree, AnEntryThatTakesTheNameLateIsNeverReplaced) {
  for (const int answer : {0, EINVAL}) {  // the system call, then the fallback
    for (const bool asFolder : {true, false}) {
      fs::remove_all(root_ / "c");
      Folder("c/CARDS");
      File("c/FILE", "file");
      const DosRename service = Service(TakeNameFirst(asFolder, answer));
      EXPECT_EQ(service.Rename("C:\\CARDS", "C:\\DECK").dosError, 5);
      EXPECT_EQ(service.Rename("C:\\FILE", "C:\\OTHER").dosError, 5);
      EXPECT_TRUE(Exists("c/CARDS"));
      EXPECT_EQ(Content("c/FILE"), "file");
      EXPECT_EQ(fs::is_directory(root_ / "c/DECK"), asFolder);
      EXPECT_EQ(fs::is_directory(root_ / "c/OTHER"), asFolder);
    }
  }
}

// A file system without the no-replace flag: the plain renames of the fallbacks still work.
int RefuseTheFlag(int oldDir, const char* oldName, int newDir, const char* newName,
                  unsigned flags) {
  if (flags == 0) return SystemRenameAt2(oldDir, oldName, newDir, newName, flags);
  errno = EINVAL;
  return -1;
}

RenameAt2Function RefuseFlag() {
  return RefuseTheFlag;
}

TEST_F(RenameTree, WithoutTheNoReplaceFlagAFolderAndAFileMoveAndLeaveNothingBehind) {
  Folder("c/GAMES/CARDS/SAVED");
  File("c/GAMES/CARDS/inside", "kept");
  fs::permissions(root_ / "c/GAMES/CARDS", fs::perms(0751));
  File("c/GAMES/FILE.TXT", "moved");
  Folder("c/OTHER");
  const DosRename service = Service(RefuseTheFlag);
  const auto before = Snapshot();
  EXPECT_EQ(service.Rename("C:\\GAMES\\CARDS", "C:\\GAMES\\DECK").dosError, 0);
  EXPECT_EQ(Content("c/GAMES/DECK/inside"), "kept");
  EXPECT_EQ(fs::status(root_ / "c/GAMES/DECK").permissions(),
            fs::perms(0751));  // the folder itself
  EXPECT_EQ(service.Rename("C:\\GAMES\\FILE.TXT", "C:\\OTHER\\NEW.TXT").dosError, 0);
  EXPECT_FALSE(Exists("c/GAMES/FILE.TXT"));
  EXPECT_EQ(Content("c/OTHER/NEW.TXT"), "moved");
  EXPECT_EQ(fs::hard_link_count(root_ / "c/OTHER/NEW.TXT"), 1u);
  auto expected = before;
  for (auto& line : expected) {
    if (line.starts_with("c/GAMES/CARDS")) line.replace(0, 13, "c/GAMES/DECK");
    if (line == "c/GAMES/FILE.TXT = moved") line = "c/OTHER/NEW.TXT = moved";
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Snapshot(), expected);  // and nothing is left behind
}

// A symbolic link is an entry of its own under the fallback too: it moves as itself, whatever it
// points to, and what it points to is left alone.
TEST_F(RenameTree, WithoutTheNoReplaceFlagASymbolicLinkMovesAsItself) {
  File("c/TARGET.TXT", "target");
  Folder("c/FOLDER");
  const std::pair<const char*, const char*> links[] = {
      {"TARGET.TXT", "c/TOFILE"}, {"FOLDER", "c/TOFOLDER"}, {"MISSING", "c/DANGLING"}};
  for (const auto& [target, link] : links) fs::create_symlink(target, root_ / link);
  const DosRename service = Service(RefuseTheFlag);
  auto expected = Snapshot();
  for (const auto& [target, link] : links) {
    const std::string name = fs::path(link).filename().string();
    EXPECT_EQ(service.Rename("C:\\" + name, "C:\\" + name + ".LNK").dosError, 0) << link;
    std::replace(expected.begin(), expected.end(), "c/" + name + " -> " + target,
                 "c/" + name + ".LNK -> " + target);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Snapshot(), expected);
}

// Another process doing one thing to a folder over and over, as fast as it can, from the moment
// it is made until it goes (it is killed then: it is this test's own child).
class RacingProcess {
 public:
  template <typename Step>
  explicit RacingProcess(Step step) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    const OwnedFd readEnd(ends[0]);
    OwnedFd writeEnd(ends[1]);
    pid_ = ::fork();
    if (pid_ == 0) {
      step();
      (void)!::write(writeEnd.Get(), "r", 1);  // it has begun
      for (;;) step();
    }
    writeEnd.Reset();
    char begun = 0;
    (void)!::read(readEnd.Get(), &begun, 1);
  }
  ~RacingProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  RacingProcess(const RacingProcess&) = delete;
  RacingProcess& operator=(const RacingProcess&) = delete;
  bool Running() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

constexpr int kRaces = 200;

TEST_F(RenameTree, WithoutTheNoReplaceFlagASwapOfTheOldNameLosesNoFile) {
  const std::vector<std::string> renamed = {"c/MEMO.TXT = notes", "c/OTHER.TXT = other"};
  const std::vector<std::string> unchanged = {"c/NOTES.TXT = notes", "c/OTHER.TXT = other"};
  const std::vector<std::string> swappedBack = {"c/MEMO.TXT = other", "c/OTHER.TXT = notes"};
  const std::vector<std::string> refusedSwapped = {"c/NOTES.TXT = other", "c/OTHER.TXT = notes"};
  int moved = 0;
  for (int race = 0; race < kRaces; ++race) {
    fs::remove_all(root_ / "c");
    File("c/NOTES.TXT", "notes");
    File("c/OTHER.TXT", "other");
    const DosRename service = Service(RefuseTheFlag);
    RenameResult result;
    {
      const OwnedFd folder(::open((root_ / "c").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      const RacingProcess swapper([dir = folder.Get()] {
        ::renameat2(dir, "NOTES.TXT", dir, "OTHER.TXT", RENAME_EXCHANGE);
      });
      ASSERT_TRUE(swapper.Running());
      result = service.Rename("C:\\NOTES.TXT", "C:\\MEMO.TXT");
    }
    // Both files are there, each under one name: renamed, or refused with the tree as it was.
    std::vector<std::string> files;
    for (const auto& line : Snapshot()) {
      if (line.starts_with("c/") && line != "c/") files.push_back(line);
    }
    if (result.dosError == 0) {
      ++moved;
      EXPECT_TRUE(files == renamed || files == swappedBack) << testing::PrintToString(files);
    } else {
      EXPECT_EQ(result.dosError, 5);
      EXPECT_TRUE(files == unchanged || files == refusedSwapped) << testing::PrintToString(files);
    }
    for (const char* name : {"c/MEMO.TXT", "c/NOTES.TXT", "c/OTHER.TXT"}) {
      if (Exists(name)) {
        EXPECT_EQ(fs::hard_link_count(root_ / name), 1u) << name;
      }
    }
  }
  RecordProperty("renamed", moved);
}

// Another program's empty folder under the new name, made and removed again as fast as it can:
// the folder either keeps its name or takes the new one (replacing at most such an empty folder,
// in the one instant the placeholder leaves open), and never loses what is in it.
TEST_F(RenameTree, WithoutTheNoReplaceFlagAFolderKeepsItsContentWhileTheNameComesAndGoes) {
  int renamed = 0;
  for (int race = 0; race < kRaces; ++race) {
    fs::remove_all(root_ / "c");
    Folder("c/CARDS");
    File("c/CARDS/inside", "kept");
    const DosRename service = Service(RefuseTheFlag);
    RenameResult result;
    {
      const OwnedFd folder(::open((root_ / "c").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      const RacingProcess other([dir = folder.Get()] {
        if (::mkdirat(dir, "DECK", 0700) == 0) ::unlinkat(dir, "DECK", AT_REMOVEDIR);
      });
      ASSERT_TRUE(other.Running());
      result = service.Rename("C:\\CARDS", "C:\\DECK");
    }
    if (result.dosError == 0) {
      ++renamed;
      ASSERT_EQ(Content("c/DECK/inside"), "kept") << "race " << race;
      ASSERT_FALSE(Exists("c/CARDS")) << "race " << race;
    } else {
      EXPECT_EQ(result.dosError, 5);
      ASSERT_EQ(Content("c/CARDS/inside"), "kept") << "race " << race;
    }
  }
  RecordProperty("renamed", renamed);
}

RenameAt2Function FailWith(int error) {
  return [error](int, const char*, int, const char*, unsigned) {
    errno = error;
    return -1;
  };
}

TEST_F(RenameTree, SystemErrorsBecomeDosCodes) {
  Folder("c/CARDS");
  struct ErrnoCase {
    int error;
    RenameResult expected;
  };
  const ErrnoCase cases[] = {
      {ENOENT, {2}},
      {ENOTDIR, {3}},
      {ELOOP, {3}},
      {ENAMETOOLONG, {3}},
      {EEXIST, {5}},
      {ENOTEMPTY, {5}},
      {EACCES, {5}},
      {EPERM, {5}},
      {EBUSY, {5}},
      {ENOSPC, {5}},
      {EMLINK, {5}},
      {EXDEV, {17}},
      {EROFS, {83, HardwareFailure::kWriteProtected}},
      {EIO, {83, HardwareFailure::kDeviceFailure}},
      {ENOMEM, {5}},
  };
  for (const auto& c : cases) {
    const RenameResult result = Service(FailWith(c.error)).Rename("C:\\CARDS", "C:\\DECK");
    EXPECT_EQ(result.dosError, c.expected.dosError) << c.error;
    EXPECT_EQ(result.hardware, c.expected.hardware) << c.error;
  }
  EXPECT_TRUE(Exists("c/CARDS"));
}

TEST(Utf8ToCp437Exact, TakesOnlyCharactersOfTheCodePage) {
  struct Case {
    std::string utf8;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"GAMES", "GAMES"},
      {"\xC3\xA4\xE2\x96\x91", "\x84\xB0"},  // a-umlaut, light shade
      {"\x01", "\x01"},                      // control codes are themselves
      {"\xE2\x98\xBA", std::nullopt},        // the smiley is only a screen symbol
      {"a\xFF", std::nullopt},
      {"\xC3", std::nullopt},          // cut short
      {"\xC0\xAF", std::nullopt},      // overlong
      {"\xED\xA0\x80", std::nullopt},  // a surrogate
      {"\xE2\x82\xAC", std::nullopt},  // the euro sign
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToCp437Exact(c.utf8), c.expected) << c.utf8;
    // The comparison without allocation agrees with the conversion.
    if (c.expected) {
      EXPECT_TRUE(Utf8MatchesUpperCp437(c.utf8, UpperDosName(*c.expected)));
    }
    EXPECT_FALSE(Utf8MatchesUpperCp437(c.utf8, "X")) << c.utf8;
  }
  const std::pair<const char*, const char*> matching[] = {{"games", "GAMES"},
                                                          {"GaMeS", "GAMES"},
                                                          {"\xC3\xA4"
                                                           "b",
                                                           "\x84"
                                                           "B"},
                                                          {"a", "A"}};
  for (const auto& [host, upper] : matching) EXPECT_TRUE(Utf8MatchesUpperCp437(host, upper));
  const std::pair<const char*, const char*> different[] = {
      {"games", "GAME"},
      {"game", "GAMES"},
      {"\xC3\xA4", "\x8E"},  // no upper case beyond a-z
      {"a\xFF", "A\xFF"},
      {"\xE2\x98\xBA", "\x01"},
      {"", "A"},
      {"a", ""}};
  for (const auto& [host, upper] : different) EXPECT_FALSE(Utf8MatchesUpperCp437(host, upper));
  for (int byte = 0; byte < 256; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    EXPECT_EQ(Utf8ToCp437Exact(Cp437ToUtf8(one)), one) << byte;
    EXPECT_TRUE(Utf8MatchesUpperCp437(Cp437ToUtf8(one), UpperDosName(one))) << byte;
  }
}

}  // namespace
}  // namespace renfold::host::linux_host
