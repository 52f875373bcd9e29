#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace renfold::bench {

// How a program is started for a measurement.
struct Launch {
  std::vector<std::string> argv;
  std::string cwd = ".";
  std::string stdinPath;   // empty: the terminal, or /dev/null without one
  std::string stdoutPath;  // empty: the terminal, or /dev/null without one
  bool terminal = false;   // a pseudo-terminal of 80x25 as the controlling terminal
};

// One run of a program in a session of its own. With a terminal, its output is collected and
// cursor position queries (row 1, column 1) and device attribute queries are answered as a
// terminal would.
class ChildRun {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ChildRun(const Launch& launch);
  ~ChildRun();
  ChildRun(const ChildRun&) = delete;
  ChildRun& operator=(const ChildRun&) = delete;

  // Types bytes on the terminal.
  void Send(std::string_view bytes);
  // Reads the terminal until the output satisfies the condition; false at the end of output.
  bool WaitFor(const std::function<bool(const std::string&)>& done);
  // Reads the terminal until the program (the child, or the child's child under strace) is
  // blocked in a poll without time-out with no unread input and no output pending.
  void WaitIdle();
  // Reads to the end and waits for the child; its wait status.
  int Finish();
  void Terminate();

  const std::string& Output() const { return output_; }
  Clock::time_point Started() const { return started_; }

 private:
  bool Pump(int timeoutMs);
  void AnswerQueries();
  bool ProgramIdle();
  pid_t ProgramPid();

  Clock::time_point started_;
  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;
  std::string output_;
  std::size_t queriesSeen_ = 0;
  std::size_t attributesSeen_ = 0;
  bool ended_ = false;
};

// Runs the program to its end; the time from the start to the end, in microseconds.
double TimedRunUs(const Launch& launch);

// Runs the program under strace -f; the number of system calls it made.
long SystemCalls(const Launch& launch);

// The same for an interactive run: drive gets the run to act on (send keys, wait), then the run
// is read to its end.
long SystemCallsOfSession(Launch launch, const std::function<void(ChildRun&)>& drive);

}  // namespace renfold::bench
