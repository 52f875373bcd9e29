#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace renfold::bench {

// How a program is started for a measurement. Everything is set up in the benchmark's own
// process before the clock starts (the folder, the files on descriptors 0 to 2, the
// controlling terminal and its foreground group), and the program is started with posix_spawn
// without file actions or attributes, so that nothing runs between the spawn and the exec:
// both sides of a comparison are started the same way, at the least cost.
struct Launch {
  std::vector<std::string> argv;
  std::string cwd = ".";
  std::string stdinPath;      // empty: the terminal, or /dev/null without one
  std::string stdoutPath;     // empty: the terminal, or /dev/null without one
  bool terminal = false;      // a pseudo-terminal of 80x25 as the controlling terminal
  bool answers = true;        // the terminal answers the cursor position and device queries
  bool positionOnly = false;  // of those only the cursor position (as Eterm)
  bool background = false;    // the program's group is not the terminal's foreground group
};

// Makes this process the leader of a session of its own without a controlling terminal (the
// parent stays behind, waits and passes the exit status on), so that a program started without
// a terminal has none, and one started with a terminal gets the pseudo-terminal this process
// takes for it. Call first thing in main.
void BecomeSessionLeader();

// One run of a program. With a terminal, its output is collected and cursor position queries
// (row 1, column 1) and device attribute queries are answered as a terminal would (unless the
// launch says it answers nothing).
class ChildRun {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ChildRun(const Launch& launch);
  ~ChildRun();
  ChildRun(const ChildRun&) = delete;
  ChildRun& operator=(const ChildRun&) = delete;

  // Types bytes on the terminal.
  void Send(std::string_view bytes);
  // Reads the terminal until the output satisfies the condition; false at the end of the run.
  bool WaitFor(const std::function<bool(const std::string&)>& done);
  // Reads the terminal until the program (the child, or the child's child under strace) is
  // blocked in a poll without time-out with no unread input and no output pending.
  void WaitIdle();
  // Waits for the program's end (reading the terminal meanwhile); its wait status. A program
  // that stops (a background job that touches the terminal) is killed: Stopped() tells.
  int Finish();
  void Terminate();

  const std::string& Output() const { return output_; }
  Clock::time_point Started() const { return started_; }
  Clock::time_point Ended() const { return ended_; }
  bool Stopped() const { return stopped_; }
  // The processor time (user and system) of the program and the children it waited for.
  double CpuUs() const { return cpuUs_; }
  // The page faults of the same (minor and major).
  long Faults() const { return faults_; }

 private:
  bool Pump(int timeoutMs);
  void AnswerQueries();
  bool ProgramIdle();
  pid_t ProgramPid();
  bool Reap(bool block);
  void ReleaseTerminal();

  bool answers_ = true;
  bool positionOnly_ = false;
  Clock::time_point started_;
  Clock::time_point ended_;
  pid_t pid_ = -1;
  int pidFd_ = -1;
  int master_ = -1;
  int slave_ = -1;
  pid_t foreground_ = -1;  // the process holding the foreground group of a background run
  std::string output_;
  std::size_t queriesSeen_ = 0;
  std::size_t attributesSeen_ = 0;
  int status_ = 0;
  bool stopped_ = false;
  double cpuUs_ = 0;
  long faults_ = 0;
};

// The times of one run in microseconds: from the spawn to the end (negative for a run that had to
// be stopped: a background job that touched the terminal), and its processor time, which a busy
// machine disturbs less; and its page faults.
struct RunTimes {
  double wallUs = 0;
  double cpuUs = 0;
  long faults = 0;
};
RunTimes TimedRun(const Launch& launch);

// Runs the program under strace -f; the number of system calls it made.
long SystemCalls(const Launch& launch);

// The same for an interactive run: drive gets the run to act on (send keys, wait), then the run
// is read to its end.
long SystemCallsOfSession(Launch launch, const std::function<void(ChildRun&)>& drive);

}  // namespace renfold::bench
