// The programs as processes, side by side with their peers in the same run: a scripted rename
// (against a minimal static renameat2 program and mv), the folder lookup at several sizes
// (against ls -f of the same folder), the start to the first prompt (against a minimal static
// program that does what the start must do) and the cost of keystrokes on the terminal (bytes
// and system calls, counted with strace). Every figure is printed with its ratio or its limit.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "child_run.h"
#include "figures.h"
#include "trees.h"

namespace renfold::bench {
namespace {

// The programs' folder; RENFOLD_BENCH_BIN names another (a build to compare with).
std::string BinDir() {
  const char* other = std::getenv("RENFOLD_BENCH_BIN");
  return other != nullptr && *other != '\0' ? other : RENFOLD_BIN_DIR;
}

const std::string kBin = BinDir();
// RENFOLD_BENCH_BEFORE names the programs' folder of an earlier build, run beside them.
const char* const kBeforeBin = std::getenv("RENFOLD_BENCH_BEFORE");
const bool kWithBefore = kBeforeBin != nullptr && *kBeforeBin != '\0';
const std::string kRenfoldBefore = kWithBefore ? std::string(kBeforeBin) + "/renfold" : "";
const std::string kSharedBefore = kWithBefore ? std::string(kBeforeBin) + "/renfold-shared" : "";
const std::string kRenfold = kBin + "/renfold";
const std::string kRenfoldShared = kBin + "/renfold-shared";
const std::string kPeerRename = kBin + "/peer_renameat2";
const std::string kPeerScreen = kBin + "/peer_first_screen";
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

// The replies of a scripted rename with the old path on the command line: yes, the new path,
// yes.
Launch ScriptedRename(const TempTree& tree, const std::string& program, const NamePair& pair,
                      int round, bool terminal) {
  const std::string script = "script-" + pair.first + std::to_string(round % 2);
  tree.Write(script, "y\r" + DosPath(pair.folder, pair.To(round)) + "\ry\r");
  Launch launch;
  launch.argv = {program, DosPath(pair.folder, pair.From(round))};
  launch.cwd = tree.Root();
  launch.stdinPath = tree.Path(script);
  launch.stdoutPath = "/dev/null";
  launch.terminal = terminal;
  return launch;
}

Contender RenfoldContender(const std::string& name, const TempTree& tree,
                           const std::string& program, NamePair pair, bool terminal) {
  return {name, [&tree, program, pair, terminal](int round) {
            const double us = TimedRunUs(ScriptedRename(tree, program, pair, round, terminal));
            // The new name as prepared: upper case.
            std::string created = pair.To(round);
            for (char& c : created) c = static_cast<char>(std::toupper(c));
            if (::access(tree.Path(HostPath(pair.folder, created)).c_str(), F_OK) != 0) {
              throw std::runtime_error(program + " did not rename to " + created);
            }
            return us;
          }};
}

Contender CommandContender(const std::string& name, const TempTree& tree,
                           std::vector<std::string> command, NamePair pair, bool terminal) {
  return {name, [&tree, command, pair, terminal](int round) {
            Launch launch;
            launch.argv = command;
            launch.argv.push_back(HostPath(pair.folder, pair.From(round)));
            launch.argv.push_back(HostPath(pair.folder, pair.To(round)));
            launch.cwd = tree.Root();
            launch.terminal = terminal;
            return TimedRunUs(launch);
          }};
}

Contender ListContender(const TempTree& tree, const std::string& folder, bool recursive = false) {
  return {recursive ? "ls -fR (every folder of the path once)" : "ls -f",
          [&tree, folder, recursive](int) {
            Launch launch;
            launch.argv = {"ls", recursive ? "-fR" : "-f", folder};
            launch.cwd = tree.Root();
            return TimedRunUs(launch);
          }};
}

void MakePairs(const TempTree& tree, const std::string& folder,
               const std::vector<NamePair*>& pairs) {
  for (NamePair* pair : pairs) {
    pair->folder = folder;
    tree.Folder(HostPath(folder, pair->first));
  }
}

void ScriptedRenames() {
  TempTree tree;
  NamePair renfold{"", "cards", "solitair"};
  NamePair shared{"", "deck", "pack"};
  NamePair mv{"", "m1", "m2"};
  NamePair peer{"", "p1", "p2"};
  NamePair before{"", "bc", "bs"};
  NamePair sharedBefore{"", "sc", "ss"};
  tree.Folder("games");
  MakePairs(tree, "games", {&renfold, &shared, &mv, &peer, &before, &sharedBefore});
  for (const bool terminal : {false, true}) {
    const std::string where = terminal ? ", a terminal present" : ", no terminal";
    std::vector<Contender> againstPeer = {
        CommandContender("minimal static renameat2", tree, {kPeerRename}, peer, terminal),
        RenfoldContender("renfold", tree, kRenfold, renfold, terminal),
        CommandContender("mv", tree, {"mv"}, mv, terminal),
        RenfoldContender("renfold-shared", tree, kRenfoldShared, shared, terminal)};
    std::vector<Contender> againstMv = {
        CommandContender("mv", tree, {"mv"}, mv, terminal),
        RenfoldContender("renfold-shared", tree, kRenfoldShared, shared, terminal),
        RenfoldContender("renfold", tree, kRenfold, renfold, terminal)};
    if (kWithBefore) {
      againstPeer.push_back(
          RenfoldContender("renfold (before)", tree, kRenfoldBefore, before, terminal));
      againstMv.push_back(
          RenfoldContender("renfold-shared (before)", tree, kSharedBefore, sharedBefore, terminal));
    }
    CompareSideBySide("Scripted rename, input and output redirected" + where, againstPeer, 300);
    CompareSideBySide("The same against mv" + where, againstMv, 300);
  }
  std::printf("\nSystem calls of the scripted redirected rename (strace -f)\n");
  for (const bool terminal : {false, true}) {
    const std::string where = terminal ? ", a terminal present" : ", no terminal";
    std::vector<std::string> programs = {kRenfold, kRenfoldShared};
    if (kWithBefore) programs.insert(programs.end(), {kRenfoldBefore, kSharedBefore});
    for (const auto& program : programs) {
      // Two runs, so that the pair comes back to where it started.
      const long calls = SystemCalls(ScriptedRename(tree, program, renfold, 0, terminal));
      SystemCalls(ScriptedRename(tree, program, renfold, 1, terminal));
      const std::string name =
          program.substr(program.rfind('/') + 1) +
          (program == kRenfoldBefore || program == kSharedBefore ? " (before)" : "") + where;
      if (program == kRenfold) {
        PrintFigure(name, static_cast<double>(calls), 80, "calls");
      } else {
        std::printf("  %-50s %8ld calls\n", name.c_str(), calls);
      }
    }
  }
}

void Lookups() {
  for (const int entries : {10, 1000, 10000, 100000}) {
    TempTree tree;
    const std::string folder = "w" + std::to_string(entries);  // a DOS name: 8 characters at most
    tree.WideFolder(folder, entries);
    NamePair renfold{"", "cards", "solitair"};
    NamePair mv{"", "m1", "m2"};
    NamePair before{"", "bc", "bs"};
    MakePairs(tree, folder, {&renfold, &mv, &before});
    const int rounds = entries >= 100000 ? 21 : entries >= 10000 ? 61 : 201;
    std::vector<Contender> contenders = {
        ListContender(tree, folder), RenfoldContender("renfold", tree, kRenfold, renfold, false),
        CommandContender("mv", tree, {"mv"}, mv, false)};
    if (kWithBefore) {
      contenders.push_back(
          RenfoldContender("renfold (before)", tree, kRenfoldBefore, before, false));
    }
    CompareSideBySide("Lookup in a folder of " + std::to_string(entries) + " lower-case entries",
                      contenders, rounds);
  }
  TempTree tree;
  std::string deep = "d";
  for (int level = 1; level < 30; ++level) deep += "/d";
  tree.Folder(deep);
  NamePair renfold{"", "cards", "solitair"};
  NamePair mv{"", "m1", "m2"};
  NamePair peer{"", "p1", "p2"};
  NamePair before{"", "bc", "bs"};
  MakePairs(tree, deep, {&renfold, &mv, &peer, &before});
  std::vector<Contender> contenders = {
      ListContender(tree, "d", true),
      CommandContender("minimal static renameat2", tree, {kPeerRename}, peer, false),
      RenfoldContender("renfold", tree, kRenfold, renfold, false),
      CommandContender("mv", tree, {"mv"}, mv, false)};
  if (kWithBefore) {
    contenders.push_back(RenfoldContender("renfold (before)", tree, kRenfoldBefore, before, false));
  }
  CompareSideBySide("Lookup 30 folders deep", contenders, 201);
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
std::string FirstScreen(const std::string& program) {
  ChildRun run(Interactive(program));
  run.WaitFor(EndsWithPrompt);
  run.WaitIdle();
  std::string screen = run.Output();
  run.Terminate();
  return screen;
}

// The same less the start's queries (the cursor position, and those of the keyboard protocol and
// the device attributes where they are asked), which the peer does not send.
std::string WithoutQueries(std::string screen) {
  for (const std::string_view query : {"\x1b[6n", "\x1b[?u", "\x1b[c"}) {
    if (screen.compare(0, query.size(), query) == 0) screen.erase(0, query.size());
  }
  return screen;
}
Contender StartContender(const std::string& name, Launch launch, std::size_t length) {
  return {name, [launch, length](int) {
            ChildRun run(launch);
            run.WaitFor([length](const std::string& out) { return out.size() >= length; });
            const auto elapsed = ChildRun::Clock::now() - run.Started();
            run.Terminate();
            return std::chrono::duration<double, std::micro>(elapsed).count();
          }};
}

void StartToFirstPrompt() {
  const std::size_t length = FirstScreen(kRenfold).size();
  const std::string screen = WithoutQueries(FirstScreen(kRenfold));
  Launch peer;
  peer.argv = {kPeerScreen, screen};
  peer.terminal = true;
  std::vector<Contender> contenders = {
      StartContender("minimal static raw mode + query + screen", peer, screen.size() + 4),
      StartContender("renfold", Interactive(kRenfold), length),
      StartContender("renfold-shared", Interactive(kRenfoldShared), length)};
  if (kWithBefore) {
    // What the earlier build sends up to its first prompt may differ in length.
    const std::size_t before = FirstScreen(kRenfoldBefore).size();
    contenders.push_back(StartContender("renfold (before)", Interactive(kRenfoldBefore), before));
    contenders.push_back(
        StartContender("renfold-shared (before)", Interactive(kSharedBefore), before));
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
  const std::string only = argc > 1 ? argv[1] : "";
  if (only.empty() || only == "rename") ScriptedRenames();
  if (only.empty() || only == "lookup") Lookups();
  if (only.empty() || only == "start") StartToFirstPrompt();
  if (only.empty() || only == "keys") {
    Keystrokes(kRenfold, "renfold");
    if (kWithBefore) Keystrokes(kRenfoldBefore, "renfold, before");
  }
  return 0;
}
