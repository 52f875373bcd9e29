#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "pty_terminal.h"

namespace renfold::test {

// One tampering with system calls, as strace's --inject takes it: the calls (a set of names),
// what they do instead (error=EIO, retval=0, signal=SIGUSR1) and which of their invocations,
// counted from 1 among the calls that the plan's paths select (empty: every one; "2": the
// second; "2+": the second and all later; "1..3": the first three).
struct Injection {
  std::string calls;
  std::string action;
  std::string when;
};

struct FaultPlan {
  std::vector<Injection> injections;
  // Only calls that name one of these paths, as a path or through a descriptor open on it,
  // are counted and tampered with; the dynamic loader's and the sanitizer runtime's calls on
  // other files are left alone. Empty: every call of the set.
  std::vector<std::filesystem::path> paths;
};

// Whether strace is there to run the programs under.
bool StraceAvailable();

// The launch of the same program under strace, which makes the planned calls fail and writes
// each call it has seen of the sets to the trace file. strace runs as a detached grandchild
// (-D): the program keeps the pid that the launch's child gets, so its exit status and signals
// are its own.
Launch UnderStrace(Launch launch, const FaultPlan& plan, const std::filesystem::path& traceFile);

// Every line of the trace, in order.
std::vector<std::string> TracedCalls(const std::filesystem::path& traceFile);

// The lines of the trace that strace marks as tampered with, in order.
std::vector<std::string> InjectedCalls(const std::filesystem::path& traceFile);

// Each pattern (ECMAScript regular expression) matches one of the tampered calls of the trace:
// the injection hit the call it was aimed at.
testing::AssertionResult InjectedInto(const std::filesystem::path& traceFile,
                                      const std::vector<std::string>& patterns);

// strace delivered the signal (by its name, "SIGUSR1") right after a call of the name.
testing::AssertionResult SignalledAfter(const std::filesystem::path& traceFile,
                                        const std::string& call, const std::string& signal);

}  // namespace renfold::test
