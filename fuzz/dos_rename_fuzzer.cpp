// The rename service on a real folder tree in a temporary folder (drive C: and drive Z: each a
// folder of it, a third folder beside them outside both drives), with the system's renameat2
// recorded: the request asks for no replacing, both folders are folders of the drive, a directory
// keeps its parent, and only a refused flag leads to the fallbacks' plain renames; afterwards no
// entry is lost or made (the fallbacks leave nothing of their own behind), a refused rename
// changed nothing, and a rename that succeeded moved exactly one entry, inside its drive.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "console/host/linux/dos_rename.h"
#include "dialogue/prepare_name.h"
#include "fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;
namespace linux_host = renfold::host::linux_host;
using renfold::fuzz::Escaped;

struct Entry {
  ino_t parent = 0;
  std::string name;
  fs::file_type type = fs::file_type::none;
  std::string drive;  // "c", "z" or "outside": the top folder it is in
  friend bool operator==(const Entry&, const Entry&) = default;
};

// Every entry below the root by inode, symbolic links not followed.
using Tree = std::map<ino_t, Entry>;

ino_t InodeOf(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) std::abort();
  return info.st_ino;
}

void Walk(const fs::path& folder, const std::string& drive, Tree& tree) {
  const ino_t parent = InodeOf(folder);
  for (const auto& item : fs::directory_iterator(folder)) {
    const auto type = item.symlink_status().type();
    tree[InodeOf(item.path())] = {parent, item.path().filename().string(), type, drive};
    if (type == fs::file_type::directory) Walk(item.path(), drive, tree);
  }
}

class Playground {
 public:
  Playground() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/renfold-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    for (const char* drive : {"c", "z", "outside"}) fs::create_directory(root_ / drive);
    Build();
    pristine_ = Snapshot();
  }
  ~Playground() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  Playground(const Playground&) = delete;
  Playground& operator=(const Playground&) = delete;

  fs::path Drive(const char* name) const { return root_ / name; }
  const Tree& Pristine() const { return pristine_; }

  Tree Snapshot() const {
    Tree tree;
    for (const char* drive : {"c", "z", "outside"}) {
      tree[InodeOf(root_ / drive)] = {InodeOf(root_), drive, fs::file_type::directory, drive};
      Walk(root_ / drive, drive, tree);
    }
    return tree;
  }

  // Puts the tree back as it was built.
  void Reset() {
    for (const char* drive : {"c", "z", "outside"}) {
      for (const auto& item : fs::directory_iterator(root_ / drive)) fs::remove_all(item.path());
    }
    Build();
    pristine_ = Snapshot();
  }

 private:
  void File(const fs::path& path) { std::ofstream(root_ / path) << path.string(); }
  void Folder(const fs::path& path) { fs::create_directory(root_ / path); }

  // Names that the lookup must tell apart: exact and case-insensitive matches, two entries that
  // differ only in case, names in UTF-8 with and without a code page 437 form, links out of the
  // drive and inside it, files and folders.
  void Build() {
    Folder("c/GAMES");
    Folder("c/GAMES/CARDS");
    File("c/GAMES/CARDS/DECK.DAT");
    Folder("c/GAMES/sol");
    Folder("c/GAMES/SOL");
    File("c/GAMES/solitair.e");
    Folder("c/GAMES/\xC3\xA9t\xC3\xA9");  // été
    File("c/GAMES/\xE6\x97\xA5");         // no code page 437 form
    fs::create_directory_symlink("../../outside", root_ / "c/GAMES/LINK");
    fs::create_directory_symlink("CARDS", root_ / "c/GAMES/CLINK");
    Folder("c/DOCS");
    Folder("c/DOCS/SUB");
    File("c/DOCS/README");
    File("c/FILE.TXT");
    File("c/longfilename.txt");
    Folder("z/Z1");
    File("z/ZFILE");
    Folder("outside/SECRET");
    File("outside/KEEP");
  }

  fs::path root_;
  Tree pristine_;
};

Playground& TheTree() {
  static Playground playground;
  return playground;
}

struct Recorder {
  const Tree* before = nullptr;
  std::string drive;  // the drive both names are on, "c" or "z"
  int injectedErrno = 0;
  int calls = 0;
  std::string detail;
  bool movedFolder = false;  // the entry renameat2 was asked to move is a folder
  bool refusedFlag = false;  // the first call answered as a file system without the flag

  ino_t FolderInode(int fd) const {
    struct stat info {};
    RENFOLD_FUZZ_CHECK(::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode),
                       "renameat2 given a descriptor that is no folder: " + detail);
    return info.st_ino;
  }

  void CheckFolderOfDrive(ino_t folder) const {
    const auto found = before->find(folder);
    RENFOLD_FUZZ_CHECK(found != before->end() && found->second.drive == drive,
                       "renameat2 in a folder outside the drive: " + detail);
  }

  int Call(int oldDir, const char* oldName, int newDir, const char* newName, unsigned flags) {
    ++calls;
    // After a refused flag the fallbacks make their own plain renames, over their placeholders
    // and into their private places: the tree's checks below judge those.
    if (calls > 1) {
      RENFOLD_FUZZ_CHECK(flags == 0 && refusedFlag, "a second rename request: " + detail);
      return linux_host::SystemRenameAt2(oldDir, oldName, newDir, newName, flags);
    }
    RENFOLD_FUZZ_CHECK(flags == RENAME_NOREPLACE, "renameat2 without RENAME_NOREPLACE: " + detail);
    const ino_t oldFolder = FolderInode(oldDir);
    const ino_t newFolder = FolderInode(newDir);
    CheckFolderOfDrive(oldFolder);
    CheckFolderOfDrive(newFolder);
    const std::string_view name = newName;
    RENFOLD_FUZZ_CHECK(
        !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos,
        "renameat2 to a name that is not one entry: " + detail);
    struct stat info {};
    RENFOLD_FUZZ_CHECK(::fstatat(oldDir, oldName, &info, AT_SYMLINK_NOFOLLOW) == 0,
                       "renameat2 of a missing entry: " + detail);
    movedFolder = S_ISDIR(info.st_mode);
    if (movedFolder) {
      RENFOLD_FUZZ_CHECK(oldFolder == newFolder, "a directory moved to another folder: " + detail);
    }
    if (injectedErrno != 0) {
      refusedFlag = injectedErrno == EINVAL;
      errno = injectedErrno;
      return -1;
    }
    return linux_host::SystemRenameAt2(oldDir, oldName, newDir, newName, flags);
  }
};

constexpr int kInjected[] = {0, 0, 0, 0, EINVAL, ENOSYS, EACCES, EIO};

// Checks the tree after a rename against the tree before it.
void CheckTree(const Tree& before, const Tree& after, bool succeeded, const std::string& detail) {
  RENFOLD_FUZZ_CHECK(before.size() == after.size(), "entries lost or made: " + detail);
  int moved = 0;
  for (const auto& [inode, was] : before) {
    const auto now = after.find(inode);
    RENFOLD_FUZZ_CHECK(now != after.end(), "an entry lost: " + was.name + ": " + detail);
    if (now->second == was) continue;
    ++moved;
    RENFOLD_FUZZ_CHECK(succeeded, "a refused rename changed " + was.name + ": " + detail);
    RENFOLD_FUZZ_CHECK(
        now->second.type == was.type && now->second.drive == was.drive && was.drive != "outside",
        "an entry changed kind or left its drive: " + was.name + ": " + detail);
    if (was.type == fs::file_type::directory) {
      RENFOLD_FUZZ_CHECK(now->second.parent == was.parent,
                         "a directory changed its parent: " + was.name + ": " + detail);
    }
  }
  RENFOLD_FUZZ_CHECK(!succeeded || moved == 1, "a success that did not move one entry: " + detail);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  renfold::fuzz::FuzzInput input(data, size);
  const std::uint8_t flags = input.Byte();
  std::string oldName(input.Until('\0'));
  std::string newName(input.Rest());
  const std::string detail = Escaped(oldName) + " -> " + Escaped(newName);
  if ((flags & 8) != 0) {
    // As the dialogue asks: both names prepared.
    const auto preparedOld = renfold::dialogue::PrepareName(oldName);
    const auto preparedNew = renfold::dialogue::PrepareName(newName);
    if (!preparedOld || !preparedNew) return 0;
    oldName = *preparedOld;
    newName = *preparedNew;
  }

  Playground& tree = TheTree();
  const Tree before = tree.Pristine();
  Recorder recorder{&before, "", kInjected[flags & 7], 0, detail};
  // The drive the rename service may touch; none for a name without a usable drive letter.
  const char letter = oldName.empty() ? 0 : static_cast<char>(oldName[0] | 0x20);
  recorder.drive = letter == 'c' ? "c" : letter == 'z' ? "z" : "none";
  const linux_host::DosRename service(
      tree.Drive("c").string(), tree.Drive("z").string(),
      [&recorder](int oldDir, const char* from, int newDir, const char* to, unsigned how) {
        return recorder.Call(oldDir, from, newDir, to, how);
      });
  const auto result = service.Rename(oldName, newName);
  const bool succeeded =
      result.dosError == 0 && result.hardware == renfold::host::HardwareFailure::kNone;
  RENFOLD_FUZZ_CHECK(!succeeded || recorder.calls >= 1, "a success without renameat2: " + detail);
  // Without the no-replace flag (EINVAL) a folder and a file still move, by their fallbacks; any
  // other failure of the call fails the rename.
  if (recorder.injectedErrno != 0 && recorder.injectedErrno != EINVAL) {
    RENFOLD_FUZZ_CHECK(!succeeded, "a failed renameat2 reported as success: " + detail);
  }
  const Tree after = tree.Snapshot();
  CheckTree(before, after, succeeded, detail);
  if (after != before) tree.Reset();
  return 0;
}
