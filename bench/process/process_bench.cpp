// The programs as processes, side by side with their peers in the same run: a scripted rename
// with its transcript written to a file (against a minimal static program that reads the
// replies, writes the same transcript and renames, and mv), with no terminal, a terminal that
// answers, a silent terminal and as a background job; the folder lookup at several sizes and 30
// folders deep (against a minimal static program that lists each folder whole and compares names
// without regard to case); the start to the first prompt (against a minimal static program that
// does what the start must do) and the cost of keystrokes on the terminal (bytes and system
// calls, counted with strace). Every figure is printed with its peer, its ratio and its spread.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "child_run.h"
#include "figures.h"
#include "staged_copies.h"
#include "trees.h"

namespace renfold::bench {
namespace {

// The programs' folder; RENFOLD_BENCH_BIN names another (a build to compare with).
std::string BinDir() {
  const char* other = std::getenv("RENFOLD_BENCH_BIN");
  return other != nullptr && *other != '\0' ? other : RENFOLD_BIN_DIR;
}

// Every program and peer is measured as a copy (see StageCopies), removed at the end.
const TempTree& Stage() {
  static const TempTree stage;
  return stage;
}

const std::vector<std::string> kMeasured = {"renfold",
                                            "renfold-shared",
                                            "peer_renameat2",
                                            "peer_lookup",
                                            "peer_first_screen",
                                            "peer_careful_terminal",
                                            "peer_careful_terminal_dynamic"};
const std::string kBin = StageCopies(Stage(), "now", BinDir(), kMeasured);
// RENFOLD_BENCH_BEFORE names the programs' folder of an earlier build, run beside them.
const char* const kBeforeSource = std::getenv("RENFOLD_BENCH_BEFORE");
const bool kWithBefore = kBeforeSource != nullptr && *kBeforeSource != '\0';
const std::string kBeforeBin =
    kWithBefore ? StageCopies(Stage(), "before", kBeforeSource, {"renfold", "renfold-shared"}) : "";
const std::string kRenfoldBefore = kWithBefore ? kBeforeBin + "/renfold" : "";
const std::string kSharedBefore = kWithBefore ? kBeforeBin + "/renfold-shared" : "";
const std::string kRenfold = kBin + "/renfold";
const std::string kRenfoldShared = kBin + "/renfold-shared";
const std::string kPeerRename = kBin + "/peer_renameat2";
const std::string kPeerScreen = kBin + "/peer_first_screen";
const std::string kPeerLookup = kBin + "/peer_lookup";
// The careful terminal program, static (renfold's peer) and dynamically linked (renfold-shared's).
const std::string kPeerCareful = kBin + "/peer_careful_terminal";
const std::string kPeerCarefulDynamic = kBin + "/peer_careful_terminal_dynamic";
const std::string kCarefulName = "careful static: terminal taken, the same";
const std::string kCarefulDynamicName = "careful dynamic C: the same";
constexpr std::string_view kFirstPrompt = "Directory (or Ctrl-C to quit):? ";

// A pair of names that a contender renames back and forth, one way per round.
struct NamePair {
  std::string folder;  // host path of the parent, relative to the drive, '/' separated
  std::string first;
  std::string second;
  std::string From(int round) const { return round % 2 == 0 ? first : second; }
  std::string To(int round) const { return round % 2 == 0 ? second : first; }
};

std::string DosPath(const std::string& folder, const std::string& name) {
  std::string path = "c:\\";
  for (const char c : folder) path.push_back(c == '/' ? '\\' : c);
  if (!folder.empty()) path.push_back('\\');
  return path + name;
}

std::string HostPath(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Where a scripted run happens: its standard input and output are files either way.
struct Setting {
  std::string name;
  bool terminal = false;
  bool answers = true;
  bool background = false;
  // The first new path lies in a missing folder: that rename fails (path not found), and the
  // dialogue starts again with the old path.
  bool failFirst = false;
};

const Setting kNoTerminal{"no terminal"};
const Setting kTerminal{"a terminal that answers", true};
const Setting kSilentTerminal{"a silent terminal (answers no query)", true, false};
const Setting kBackground{"a background job on a terminal", true, true, true};
const Setting kFailedFirst{"no terminal, a failed rename first", false, true, false, true};

Launch InSetting(const Setting& setting) {
  Launch launch;
  launch.terminal = setting.terminal;
  launch.answers = setting.answers;
  launch.background = setting.background;
  return launch;
}

std::string ScriptOf(const TempTree& tree, const NamePair& pair, int round,
                     const Setting& setting) {
  const std::string script =
      "script-" + pair.first + std::to_string(round % 2) + (setting.failFirst ? "f" : "");
  const std::string rename = "y\r" + DosPath(pair.folder, pair.To(round)) + "\ry\r";
  if (!setting.failFirst) {
    tree.Write(script, rename);
  } else {
    tree.Write(script, "y\r" + DosPath(pair.folder, "missing\\" + pair.To(round)) + "\ry\r" +
                           DosPath(pair.folder, pair.From(round)) + "\r" + rename);
  }
  return tree.Path(script);
}

// The transcript file of a contender, written afresh by each run as a user's "> log" is.
std::string LogOf(const TempTree& tree, const NamePair& pair) {
  return tree.Path("log-" + pair.first);
}

// The replies of a scripted rename with the old path on the command line: yes, the new path,
// yes; the transcript to a file.
Launch ScriptedRename(const TempTree& tree, const std::string& program, const NamePair& pair,
                      int round, const Setting& setting) {
  Launch launch = InSetting(setting);
  launch.argv = {program, DosPath(pair.folder, pair.From(round))};
  launch.cwd = tree.Root();
  launch.stdinPath = ScriptOf(tree, pair, round, setting);
  launch.stdoutPath = LogOf(tree, pair);
  return launch;
}

Contender RenfoldContender(const std::string& name, const TempTree& tree,
                           const std::string& program, const NamePair& pair, const Setting& setting,
                           const std::string& peer = "") {
  return {name,
          [&tree, program, pair, setting](int round) {
            const RunTimes times = TimedRun(ScriptedRename(tree, program, pair, round, setting));
            // The new name as prepared: upper case.
            const std::string created = Upper(pair.To(round));
            if (times.wallUs >= 0 &&
                ::access(tree.Path(HostPath(pair.folder, created)).c_str(), F_OK) != 0) {
              throw std::runtime_error(program + " did not rename to " + created);
            }
            return times;
          },
          peer};
}

// What renfold writes to the file in a scripted rename of the pair (run there and back).
std::string TranscriptOf(const TempTree& tree, const NamePair& pair, const Setting& setting) {
  TimedRun(ScriptedRename(tree, kRenfold, pair, 0, setting));
  std::ifstream in(LogOf(tree, pair), std::ios::binary);
  std::string transcript((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TimedRun(ScriptedRename(tree, kRenfold, pair, 1, setting));
  return transcript;
}

// The peers of a scripted rename: the minimal one (peer_renameat2), the same through a
// case-insensitive lookup of each folder (peer_lookup), and the careful terminal program, static
// and dynamically linked, which take the terminal as a program must (peer_careful_terminal).
enum class PeerKind { Minimal, Lookup, Careful, CarefulDynamic };

// The peer of a scripted rename: the same replies in, the same transcript out, to a file.
Launch PeerLaunch(const TempTree& tree, const NamePair& pair, int round, const Setting& setting,
                  const std::string& transcript, PeerKind kind) {
  Launch launch = InSetting(setting);
  const std::string from = HostPath(pair.folder, pair.From(round));
  const std::string to = HostPath(pair.folder, pair.To(round));
  switch (kind) {
    case PeerKind::Minimal:
      launch.argv = {kPeerRename, from, to, transcript};
      break;
    case PeerKind::Lookup:
      launch.argv = {kPeerLookup, Upper(pair.folder), Upper(pair.From(round)),
                     Upper(pair.To(round)), transcript};
      break;
    case PeerKind::Careful:
    case PeerKind::CarefulDynamic:
      launch.argv = {kind == PeerKind::Careful ? kPeerCareful : kPeerCarefulDynamic, "rename", from,
                     to, transcript};
      break;
  }
  launch.cwd = tree.Root();
  launch.stdinPath = ScriptOf(tree, pair, round, setting);
  launch.stdoutPath = LogOf(tree, pair);
  return launch;
}

Contender PeerContender(const std::string& name, const TempTree& tree, const NamePair& pair,
                        const Setting& setting, const std::string& transcript, PeerKind kind) {
  return {
      name, [&tree, pair, setting, transcript, kind](int round) {
        const RunTimes times = TimedRun(PeerLaunch(tree, pair, round, setting, transcript, kind));
        if (::access(tree.Path(HostPath(pair.folder, Upper(pair.To(round)))).c_str(), F_OK) != 0) {
          throw std::runtime_error("the peer did not rename");
        }
        return times;
      }};
}

Contender CommandContender(const std::string& name, const TempTree& tree,
                           const std::vector<std::string>& command, const NamePair& pair,
                           const Setting& setting) {
  return {name, [&tree, command, pair, setting](int round) {
            Launch launch = InSetting(setting);
            launch.argv = command;
            launch.argv.push_back(HostPath(pair.folder, pair.From(round)));
            launch.argv.push_back(HostPath(pair.folder, pair.To(round)));
            launch.cwd = tree.Root();
            return TimedRun(launch);
          }};
}

void MakePairs(const TempTree& tree, const std::string& folder,
               const std::vector<NamePair*>& pairs) {
  for (NamePair* pair : pairs) {
    pair->folder = folder;
    tree.Folder(HostPath(folder, pair->first));
  }
}

// The peer's pair is named in upper case, as the peer creates its new names.
NamePair PeerPair() {
  return {"", "P1", "P2"};
}

// The fixed cost of each binary, exec to exit: the programs answer --version before they touch
// anything, the peer writes the same bytes and its renameat2 fails on names that do not exist.
// What a program costs beyond this floor is its own work; the floor is the binary's.
void BinaryFloors() {
  TempTree tree;
  Launch version;
  version.argv = {kRenfold, "--version"};
  version.cwd = tree.Root();
  version.stdoutPath = tree.Path("version");
  TimedRun(version);
  std::ifstream in(version.stdoutPath, std::ios::binary);
  const std::string versionText((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  auto launcher = [&tree](const std::vector<std::string>& argv) {
    return [&tree, argv](int) {
      Launch launch;
      launch.argv = argv;
      launch.cwd = tree.Root();
      return TimedRun(launch);
    };
  };
  std::vector<Contender> contenders = {
      {"minimal static: write, renameat2", launcher({kPeerRename, "none1", "none2", versionText})},
      {"renfold --version", launcher({kRenfold, "--version"})},
      {"renfold-shared --version", launcher({kRenfoldShared, "--version"})}};
  if (kWithBefore) {
    contenders.push_back({"renfold (before) --version", launcher({kRenfoldBefore, "--version"})});
  }
  CompareSideBySide("Exec to exit, writing " + std::to_string(versionText.size()) +
                        " bytes and nothing else (the floor of each binary)",
                    contenders, 201);
}

void ScriptedRenames() {
  TempTree tree;
  NamePair renfold{"", "cards", "solitair"};
  NamePair shared{"", "deck", "pack"};
  NamePair mv{"", "m1", "m2"};
  NamePair peer = PeerPair();
  NamePair lookupPeer{"", "L1", "L2"};
  NamePair before{"", "bc", "bs"};
  NamePair sharedBefore{"", "sc", "ss"};
  NamePair careful{"", "C1", "C2"};
  NamePair carefulDynamic{"", "D1", "D2"};
  tree.Folder("games");
  MakePairs(tree, "games",
            {&renfold, &shared, &mv, &peer, &lookupPeer, &before, &sharedBefore, &careful,
             &carefulDynamic});
  const std::string transcript = TranscriptOf(tree, renfold, kNoTerminal);
  // After a failed rename the peer writes the longer transcript (its one rename succeeds).
  const std::string failedFirst = TranscriptOf(tree, renfold, kFailedFirst);
  for (const Setting& setting :
       {kNoTerminal, kTerminal, kSilentTerminal, kBackground, kFailedFirst}) {
    const std::string& written = setting.failFirst ? failedFirst : transcript;
    std::vector<Contender> contenders = {
        PeerContender("minimal static: replies, transcript, renameat2", tree, peer, setting,
                      written, PeerKind::Minimal),
        RenfoldContender("renfold", tree, kRenfold, renfold, setting, kCarefulName),
        RenfoldContender("renfold-shared", tree, kRenfoldShared, shared, setting,
                         kCarefulDynamicName),
        // The same with the case-insensitive lookup of each folder that renfold must make.
        PeerContender("minimal static: the same, getdents64 lookup", tree, lookupPeer, setting,
                      written, PeerKind::Lookup),
        // The same with the terminal taken as a program must take it, each program's own peer.
        PeerContender(kCarefulName, tree, careful, setting, written, PeerKind::Careful),
        PeerContender(kCarefulDynamicName, tree, carefulDynamic, setting, written,
                      PeerKind::CarefulDynamic),
        CommandContender("mv (no transcript)", tree, {"mv"}, mv, setting)};
    if (kWithBefore) {
      contenders.push_back(RenfoldContender("renfold (before)", tree, kRenfoldBefore, before,
                                            setting, kCarefulName));
      contenders.push_back(RenfoldContender("renfold-shared (before)", tree, kSharedBefore,
                                            sharedBefore, setting, kCarefulDynamicName));
    }
    CompareSideBySide("Scripted rename, replies from a file, transcript to a file, " + setting.name,
                      contenders, 101);
  }
  std::printf("\nSystem calls of the scripted rename (strace -f; ratio to the minimal peer)\n");
  for (const Setting& setting : {kNoTerminal, kTerminal}) {
    const long peerCalls =
        SystemCalls(PeerLaunch(tree, peer, 0, setting, transcript, PeerKind::Minimal));
    SystemCalls(PeerLaunch(tree, peer, 1, setting, transcript, PeerKind::Minimal));
    std::printf("  %-50s %8ld calls\n", ("minimal static peer, " + setting.name).c_str(),
                peerCalls);
    const std::pair<const char*, PeerKind> others[] = {
        {"peer with the lookup", PeerKind::Lookup},
        {"careful static peer", PeerKind::Careful},
        {"careful dynamic C peer", PeerKind::CarefulDynamic}};
    for (const auto& [what, kind] : others) {
      NamePair& pair = kind == PeerKind::Lookup    ? lookupPeer
                       : kind == PeerKind::Careful ? careful
                                                   : carefulDynamic;
      const long calls = SystemCalls(PeerLaunch(tree, pair, 0, setting, transcript, kind));
      SystemCalls(PeerLaunch(tree, pair, 1, setting, transcript, kind));
      std::printf("  %-50s %8ld calls %5.2fx\n", (what + (", " + setting.name)).c_str(), calls,
                  static_cast<double>(calls) / static_cast<double>(peerCalls));
    }
    std::vector<std::string> programs = {kRenfold, kRenfoldShared};
    if (kWithBefore) programs.insert(programs.end(), {kRenfoldBefore, kSharedBefore});
    for (const auto& program : programs) {
      // Two runs, so that the pair comes back to where it started.
      const long calls = SystemCalls(ScriptedRename(tree, program, renfold, 0, setting));
      SystemCalls(ScriptedRename(tree, program, renfold, 1, setting));
      const std::string name =
          program.substr(program.rfind('/') + 1) +
          (program == kRenfoldBefore || program == kSharedBefore ? " (before)" : "") + ", " +
          setting.name;
      std::printf("  %-50s %8ld calls %5.2fx\n", name.c_str(), calls,
                  static_cast<double>(calls) / static_cast<double>(peerCalls));
    }
  }
}

// A lookup's contenders in a folder of the tree: the peer, renfold, mv and the earlier build.
std::vector<Contender> LookupContenders(const TempTree& tree, const std::string& folder) {
  NamePair renfold{"", "cards", "solitair"};
  NamePair mv{"", "m1", "m2"};
  NamePair peer = PeerPair();
  NamePair before{"", "bc", "bs"};
  MakePairs(tree, folder, {&renfold, &mv, &peer, &before});
  const std::string transcript = TranscriptOf(tree, renfold, kNoTerminal);
  std::vector<Contender> contenders = {
      PeerContender("minimal static: getdents64, no case", tree, peer, kNoTerminal, transcript,
                    PeerKind::Lookup),
      RenfoldContender("renfold", tree, kRenfold, renfold, kNoTerminal),
      CommandContender("mv (exact host names)", tree, {"mv"}, mv, kNoTerminal)};
  if (kWithBefore) {
    contenders.push_back(
        RenfoldContender("renfold (before)", tree, kRenfoldBefore, before, kNoTerminal));
  }
  return contenders;
}

void PrintLookupCalls(const TempTree& tree, const std::string& folder) {
  NamePair renfold{folder, "cards", "solitair"};
  NamePair peer = PeerPair();
  peer.folder = folder;
  const std::string transcript = TranscriptOf(tree, renfold, kNoTerminal);
  const long peerCalls =
      SystemCalls(PeerLaunch(tree, peer, 0, kNoTerminal, transcript, PeerKind::Lookup));
  SystemCalls(PeerLaunch(tree, peer, 1, kNoTerminal, transcript, PeerKind::Lookup));
  std::printf("  system calls (strace -f; ratio to the peer): peer %ld", peerCalls);
  std::vector<std::pair<std::string, std::string>> programs = {{"renfold", kRenfold}};
  if (kWithBefore) programs.emplace_back("renfold (before)", kRenfoldBefore);
  for (const auto& [name, program] : programs) {
    const long calls = SystemCalls(ScriptedRename(tree, program, renfold, 0, kNoTerminal));
    SystemCalls(ScriptedRename(tree, program, renfold, 1, kNoTerminal));
    std::printf(", %s %ld (%.2fx)", name.c_str(), calls,
                static_cast<double>(calls) / static_cast<double>(peerCalls));
  }
  std::printf("\n");
  std::fflush(stdout);
}

void Lookups() {
  std::vector<int> sizes = {10, 1000, 10000, 100000};
  // A million entries take a while to make: only when asked for.
  const char* million = std::getenv("RENFOLD_BENCH_MILLION");
  if (million != nullptr && *million != '\0' && *million != '0') sizes.push_back(1000000);
  for (const int entries : sizes) {
    TempTree tree;
    const std::string folder = "w" + std::to_string(entries);  // a DOS name: 8 characters at most
    tree.WideFolder(folder, entries);
    const int rounds = entries >= 1000000  ? 9
                       : entries >= 100000 ? 21
                       : entries >= 10000  ? 61
                                           : 101;
    CompareSideBySide("Lookup in a folder of " + std::to_string(entries) + " lower-case entries",
                      LookupContenders(tree, folder), rounds);
    PrintLookupCalls(tree, folder);
  }
  TempTree tree;
  std::string deep = "d";
  for (int level = 1; level < 30; ++level) deep += "/d";
  tree.Folder(deep);
  CompareSideBySide("Lookup 30 folders deep", LookupContenders(tree, deep), 101);
  PrintLookupCalls(tree, deep);
}

Launch Interactive(const std::string& program) {
  Launch launch;
  launch.argv = {program};
  launch.terminal = true;
  return launch;
}

bool EndsWithPrompt(const std::string& output) {
  return output.find(kFirstPrompt) != std::string::npos;
}

// What a program sends up to its first prompt.
std::string FirstScreen(const Launch& launch) {
  ChildRun run(launch);
  run.WaitFor(EndsWithPrompt);
  run.WaitIdle();
  std::string screen = run.Output();
  run.Terminate();
  return screen;
}

// The same less the start's queries (the cursor position, and those of the keyboard protocol,
// the cursor colour and the device attributes where they are asked), which the peers send
// themselves.
std::string WithoutQueries(std::string screen) {
  for (const std::string_view query : {"\x1b[6n", "\x1b[?u", "\x1b]12;?\x1b\\", "\x1b[c"}) {
    if (screen.compare(0, query.size(), query) == 0) screen.erase(0, query.size());
  }
  return screen;
}

// What the careful peer asks at its start, before the screen: the position, the keyboard flags
// and the device attributes.
constexpr std::size_t kCarefulQueries = 11;

Contender StartContender(const std::string& name, const Launch& launch, std::size_t length,
                         const std::string& peer = "") {
  return {name,
          [launch, length](int) {
            ChildRun run(launch);
            run.WaitFor([length](const std::string& out) { return out.size() >= length; });
            const auto elapsed = ChildRun::Clock::now() - run.Started();
            run.Terminate();
            // The processor time is that of the whole run, the wait for the end key included.
            return RunTimes{std::chrono::duration<double, std::micro>(elapsed).count(), run.CpuUs(),
                            run.Faults()};
          },
          peer};
}

// The careful peer's start to the same screen (static, or dynamically linked), on a terminal
// that answers or not.
Contender CarefulStart(const std::string& name, const std::string& screen, bool dynamic,
                       bool answers) {
  Launch launch;
  launch.argv = {dynamic ? kPeerCarefulDynamic : kPeerCareful, "start", screen};
  launch.terminal = true;
  launch.answers = answers;
  return StartContender(name, launch, kCarefulQueries + screen.size());
}

std::string FirstScreen(const std::string& program) {
  return FirstScreen(Interactive(program));
}

// An interactive start on a terminal that answers only the position (as Eterm), or nothing.
Launch Answering(const std::string& program, bool answers, bool positionOnly) {
  Launch launch = Interactive(program);
  launch.answers = answers;
  launch.positionOnly = positionOnly;
  return launch;
}

// The first prompt by what the terminal answers, against the same program on a terminal that
// answers every query: only the position is waited for (up to 200 ms from the asking).
void StartByAnswers() {
  std::vector<Contender> contenders;
  for (const std::string& program : {kRenfold, kRenfoldShared}) {
    const std::string name = program.substr(program.rfind('/') + 1);
    struct Terminal {
      const char* what;
      bool answers;
      bool positionOnly;
    };
    for (const Terminal& terminal : {Terminal{"a terminal that answers", true, false},
                                     Terminal{"the position alone (as Eterm)", true, true},
                                     Terminal{"a silent terminal", false, false}}) {
      const Launch launch = Answering(program, terminal.answers, terminal.positionOnly);
      // On a silent terminal the careful peer waits for the position as long as the program.
      const std::string peer = !terminal.answers ? "careful static, a silent terminal" : "";
      contenders.push_back(StartContender(name + ", " + terminal.what, launch,
                                          FirstScreen(launch).size(),
                                          program == kRenfold ? peer : ""));
    }
  }
  const std::string screen = WithoutQueries(FirstScreen(kRenfold));
  contenders.push_back(CarefulStart("careful static, a silent terminal", screen, false, false));
  CompareSideBySide("Start to the first prompt by what the terminal answers", contenders, 21);
}

void StartToFirstPrompt() {
  const std::size_t length = FirstScreen(kRenfold).size();
  const std::string screen = WithoutQueries(FirstScreen(kRenfold));
  Launch peer;
  peer.argv = {kPeerScreen, screen};
  peer.terminal = true;
  const std::string careful = "careful static: handlers, queries";
  const std::string carefulDynamic = "careful dynamic C: the same";
  std::vector<Contender> contenders = {
      StartContender("minimal static raw mode + query + screen", peer, screen.size() + 4),
      StartContender("renfold", Interactive(kRenfold), length, careful),
      StartContender("renfold-shared", Interactive(kRenfoldShared), length, carefulDynamic),
      CarefulStart(careful, screen, false, true), CarefulStart(carefulDynamic, screen, true, true)};
  if (kWithBefore) {
    // What the earlier build sends up to its first prompt may differ in length.
    const std::size_t before = FirstScreen(kRenfoldBefore).size();
    contenders.push_back(
        StartContender("renfold (before)", Interactive(kRenfoldBefore), before, careful));
    contenders.push_back(StartContender("renfold-shared (before)", Interactive(kSharedBefore),
                                        before, carefulDynamic));
  }
  CompareSideBySide("Start to the first prompt on a terminal (" + std::to_string(screen.size()) +
                        " bytes of screen)",
                    contenders, 201);
}

// Types the bytes and waits for the program's answer and then for the program to be idle again
// (a pseudo-terminal hands typed bytes on a moment later, so idle alone could be seen before the
// program has even woken).
void TypeAndWait(ChildRun& run, std::string_view keys) {
  const std::size_t before = run.Output().size();
  run.Send(keys);
  run.WaitFor([before](const std::string& out) { return out.size() > before; });
  run.WaitIdle();
}

// Types each byte alone and waits until the program is idle again; the most bytes any of them
// made the program send.
std::size_t MostBytesPerKey(ChildRun& run, std::string_view keys) {
  std::size_t most = 0;
  for (const char key : keys) {
    const std::size_t before = run.Output().size();
    TypeAndWait(run, std::string_view(&key, 1));
    most = std::max(most, run.Output().size() - before);
  }
  return most;
}

void ToFirstPrompt(ChildRun& run) {
  run.WaitFor(EndsWithPrompt);
  run.WaitIdle();
}

void BreakAndEnd(ChildRun& run) {
  run.Send("\x03");
  run.WaitFor([](const std::string& out) { return out.find("Hit any key") != std::string::npos; });
  run.WaitIdle();
  run.Send("x");
}

long SessionCalls(const std::string& program, const std::function<void(ChildRun&)>& atPrompt) {
  return SystemCallsOfSession(Interactive(program), [&atPrompt](ChildRun& run) {
    ToFirstPrompt(run);
    atPrompt(run);
    BreakAndEnd(run);
  });
}

void Keystrokes(const std::string& program, const std::string& name) {
  std::printf("\nKeystrokes at a prompt on a terminal (%s)\n", name.c_str());
  const std::string typed = "abcdefghijklmnopqrst";
  {
    ChildRun run(Interactive(program));
    ToFirstPrompt(run);
    PrintFigure("bytes for a character typed at the end (most)",
                static_cast<double>(MostBytesPerKey(run, typed)), 3, "bytes");
    PrintFigure("bytes for Backspace at the end (most)",
                static_cast<double>(MostBytesPerKey(run, "\x7f\x7f\x7f\x7f\x7f")), 4, "bytes");
    run.Terminate();
  }
  const long base = SessionCalls(program, [](ChildRun&) {});
  const long typing = SessionCalls(program, [&typed](ChildRun& run) {
    for (const char key : typed) TypeAndWait(run, std::string_view(&key, 1));
  });
  PrintFigure("system calls per character typed at the end",
              static_cast<double>(typing - base) / static_cast<double>(typed.size()), 3, "calls");
  const long paste =
      SessionCalls(program, [](ChildRun& run) { TypeAndWait(run, std::string(255, 'p')); });
  PrintFigure("system calls for a paste of 255 characters", static_cast<double>(paste - base), 6,
              "calls");
  const long idle = SessionCalls(program, [](ChildRun& run) {
    const auto until = ChildRun::Clock::now() + std::chrono::milliseconds(300);
    while (ChildRun::Clock::now() < until)
      run.WaitFor([until](const std::string&) { return ChildRun::Clock::now() >= until; });
  });
  PrintFigure("system calls while idle for 300 ms", static_cast<double>(idle - base), 0, "calls");
}

}  // namespace
}  // namespace renfold::bench

int main(int argc, char** argv) {
  using namespace renfold::bench;
  BecomeSessionLeader();
  const std::string only = argc > 1 ? argv[1] : "";
  if (only.empty() || only == "rename") {
    BinaryFloors();
    ScriptedRenames();
  }
  if (only.empty() || only == "lookup") Lookups();
  if (only.empty() || only == "start") {
    StartToFirstPrompt();
    StartByAnswers();
  }
  if (only.empty() || only == "keys") {
    Keystrokes(kRenfold, "renfold");
    if (kWithBefore) Keystrokes(kRenfoldBefore, "renfold, before");
  }
  return 0;
}
