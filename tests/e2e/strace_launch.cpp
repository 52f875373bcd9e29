/*
 * Wraps a launch in a strace command line that injects faults, and later checks from the trace
 * what strace did. The trace file is the only link between the two halves: the run writes it, and
 * the checks read it afresh on each call, so they see only what has been written by then. Both
 * checks take their lines from TracedCalls, InjectedInto by way of the filter for tampered calls,
 * and on failure they print the lines they searched.
 */
#include "strace_launch.h"

#include <unistd.h>

#include <fstream>
#include <regex>
#include <set>

namespace renfold::test {
namespace {

constexpr const char* kStrace = "/usr/bin/strace";

std::string Joined(const std::set<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ",") + name;
  return text;
}

// Calls "read,write", action "error=EIO" and when "2+" give --inject=read,write:error=EIO:when=2+.
std::string InjectOption(const Injection& injection) {
  std::string option = "--inject=" + injection.calls + ":" + injection.action;
  if (!injection.when.empty()) option += ":when=" + injection.when;
  return option;
}

}  // namespace

bool StraceAvailable() {
  return access(kStrace, X_OK) == 0;
}

Launch UnderStrace(Launch launch, const FaultPlan& plan, const std::filesystem::path& traceFile) {
  // Only traced calls are tampered with: the trace set is the union of the injected sets.
  std::set<std::string> traced;
  for (const Injection& injection : plan.injections) {
    std::string calls = injection.calls;
    // With "read,write" the loop inserts "read" and erases five characters; "write" has no comma
    // left and goes in after the loop. The set drops names that several injections share.
    for (std::size_t comma; (comma = calls.find(',')) != std::string::npos;) {
      traced.insert(calls.substr(0, comma));
      calls.erase(0, comma + 1);
    }
    traced.insert(calls);
  }
  std::vector<std::string> args = {
      "-D", "-qq", "-o", traceFile.string(), "-e", "trace=" + Joined(traced)};
  for (const std::filesystem::path& path : plan.paths) {
    args.push_back("-P");
    args.push_back(path.string());
  }
  for (const Injection& injection : plan.injections) args.push_back(InjectOption(injection));
  // Ends strace's own options, so the program's arguments that begin with a dash reach the
  // program.
  args.push_back("--");
  args.push_back(launch.program.string());
  args.insert(args.end(), launch.args.begin(), launch.args.end());
  // Replaced only now, since the old program and arguments had to be copied into args first.
  launch.program = kStrace;
  launch.args = std::move(args);
  // The sanitizers' leak check cannot work under ptrace: in a sanitizer build it would add a
  // fatal report of its own to a traced program's end. Other builds ignore the variable.
  launch.environment.push_back("ASAN_OPTIONS=detect_leaks=0");
  return launch;
}

std::vector<std::string> TracedCalls(const std::filesystem::path& traceFile) {
  std::vector<std::string> lines;
  // A file that cannot be opened gives an empty list, not an error.
  std::ifstream in(traceFile);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> InjectedCalls(const std::filesystem::path& traceFile) {
  std::vector<std::string> lines;
  for (std::string& line : TracedCalls(traceFile)) {
    if (line.find("(INJECTED") != std::string::npos) lines.push_back(std::move(line));
  }
  return lines;
}

testing::AssertionResult InjectedInto(const std::filesystem::path& traceFile,
                                      const std::vector<std::string>& patterns) {
  const std::vector<std::string> injected = InjectedCalls(traceFile);
  for (const std::string& pattern : patterns) {
    const std::regex wanted(pattern);
    bool found = false;
    // The pattern may match anywhere in the line, and one line may satisfy several patterns.
    for (const std::string& line : injected) found = found || std::regex_search(line, wanted);
    if (!found) {
      testing::AssertionResult failure = testing::AssertionFailure();
      failure << "no call matching /" << pattern << "/ was tampered with; tampered calls:";
      for (const std::string& line : injected) failure << "\n  " << line;
      if (injected.empty()) failure << " none";
      return failure;
    }
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult SignalledAfter(const std::filesystem::path& traceFile,
                                        const std::string& call, const std::string& signal) {
  const std::vector<std::string> lines = TracedCalls(traceFile);
  // Written as k + 1 < size because size() - 1 would wrap around on an empty trace.
  for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
    // The parenthesis keeps "read" from matching "readlink(". Only the very next line counts, so a
    // line in between defeats the match.
    if (lines[k].rfind(call + "(", 0) == 0 && lines[k + 1].rfind("--- " + signal + " ", 0) == 0) {
      return testing::AssertionSuccess();
    }
  }
  testing::AssertionResult failure = testing::AssertionFailure();
  failure << "no " << signal << " right after a call of " << call << "; the trace:";
  for (const std::string& line : lines) failure << "\n  " << line;
  return failure;
}

}  // namespace renfold::test
