#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "unique_fd.h"

namespace renfold::test {

using Clock = std::chrono::steady_clock;
inline constexpr std::chrono::milliseconds kDefaultWait{5000};

// A cell's colour as the emulator holds it: the terminal's default, a palette index (16-colour
// SGR) or 24-bit RGB.
struct CellColour {
  enum class Kind { Default, Indexed, Rgb };
  Kind kind = Kind::Default;
  int index = 0;
  int red = 0;
  int green = 0;
  int blue = 0;

  static CellColour Default() { return {}; }
  static CellColour Indexed(int index) { return {Kind::Indexed, index, 0, 0, 0}; }
  static CellColour Rgb(int red, int green, int blue) { return {Kind::Rgb, 0, red, green, blue}; }
  bool operator==(const CellColour&) const = default;
};
std::ostream& operator<<(std::ostream& out, const CellColour& colour);

// A screen position, both counted from 1 (row 1 at the top, column 1 at the left).
struct Position {
  int row = 1;
  int column = 1;
  bool operator==(const Position&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Position& position);

// How a child process ended: its exit code, or the signal that ended it.
struct ExitStatus {
  bool exited = true;
  int code = 0;
  int signal = 0;

  static ExitStatus Code(int code) { return {true, code, 0}; }
  static ExitStatus Signal(int signal) { return {false, 0, signal}; }
  bool operator==(const ExitStatus&) const = default;
};
std::ostream& operator<<(std::ostream& out, const ExitStatus& status);

// What to run: the program, its arguments after argv[0], its environment and working directory.
// stdinFd/stdoutFd, when not -1, replace the terminal as the child's standard input/output;
// the terminal stays its controlling terminal and standard error.
struct Launch {
  std::filesystem::path program;
  std::vector<std::string> args;
  std::vector<std::string> environment;
  std::filesystem::path workDir;
  int stdinFd = -1;
  int stdoutFd = -1;
  // Blocked when the program starts, as a parent may leave them; every other signal starts
  // unblocked, and all with their default action.
  std::vector<int> blockedSignals = {};
  // Standard descriptors (0, 1, 2) closed when the program starts, after the redirections.
  std::vector<int> closedFds = {};
  // Ignored when the program starts, as nohup leaves SIGHUP.
  std::vector<int> ignoredSignals = {};
  // Started as a job (StartAsJob): in the background, its process group not the terminal's
  // foreground group.
  bool background = false;
  // A background job stopped for the terminal (SIGTTOU, SIGTTIN) is brought to the foreground
  // and continued, as a shell's fg does.
  bool foregroundWhenStopped = false;
  // The limit on open descriptors (RLIMIT_NOFILE) the program starts with; 0: as inherited.
  int openFileLimit = 0;
  // The limits on the program's stack (RLIMIT_STACK), on the size of the files it writes
  // (RLIMIT_FSIZE) and on its address space (RLIMIT_AS), in bytes; 0: as inherited.
  rlim_t stackLimit = 0;
  rlim_t fileSizeLimit = 0;
  rlim_t addressSpaceLimit = 0;
};

// TERM=xterm-256color, LANG=C.UTF-8, a PATH and HOME; no COLORTERM.
std::vector<std::string> DefaultEnvironment();

bool SameModes(const termios& a, const termios& b);
std::string DescribeModes(const termios& modes);

// A program run in a pseudo-terminal whose output drives a libvterm screen. The emulator
// answers the program's queries (cursor position report) and encodes the keys sent to it as a
// terminal would. Every wait has a deadline and fails with a dump of the screen.
class PtyTerminal {
 public:
  explicit PtyTerminal(int rows = 25, int columns = 80);
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Before the start: the terminal also answers the keyboard-flags query (CSI ? u) with
  // CSI ? flags u, as a terminal that reports key events in full does (libvterm knows no such
  // query), ahead of whatever libvterm answers to the rest of the same output.
  void AnswerKeyboardFlagsQuery(int flags) {
    extraAnswers_.push_back({"\x1b[?u", "\x1b[?" + std::to_string(flags) + "u"});
  }
  // Before the start: the terminal also answers the cursor-colour query (OSC 12 ; ?) with this
  // colour (libvterm knows no such query), in its place among the others.
  void AnswerCursorColourQuery(std::string_view colour) {
    extraAnswers_.push_back({"\x1b]12;?\x1b\\", "\x1b]12;" + std::string(colour) + "\x1b\\"});
  }
  // The terminal holds back every answer until ReleaseAnswers, as over a link slower than any
  // wait of the program; the answers then come in one write, in order.
  void HoldAnswers() { holdingAnswers_ = true; }
  void ReleaseAnswers();
  // Before the start: the terminal answers none of the program's queries, as a terminal that is
  // slow to answer, or never does.
  void AnswerNoQueries() { answersQueries_ = false; }
  // Before the start: bytes typed while the terminal is still in line mode, before the program
  // runs; the start waits until the terminal driver holds them as a complete line.
  void TypeBeforeStart(std::string_view bytes) { typedBeforeStart_ = bytes; }
  // Before the start: the pseudo-terminal reports this size to the program, not the emulated
  // screen's (as a terminal that says it is larger than it is).
  void ReportSize(int rows, int columns) { reportedSize_ = Position{rows, columns}; }
  // Before the start: rows that a shrinking screen pushes off its top are kept and come back
  // when it grows again, as in the emulators that keep a scrollback.
  void KeepScrollback();

  // Starts the program in a new pseudo-terminal of this size. Once per terminal.
  void Start(const Launch& launch);
  // The same, with the program as a job of a session leader, as under a shell with job control
  // (see SpawnJobOnTerminal): its process group is not orphaned, so SIGTSTP stops it. Exit()
  // is then the leader's, which ends as the program ended.
  void StartAsJob(const Launch& launch);

  // Bytes written straight into the emulator, as if the terminal had received them; to lay out
  // the screen before the start, or to look at the terminal's state after the end.
  void Feed(std::string_view bytes);

  // Input to the program, as the terminal encodes it.
  void Type(std::string_view utf8Text);
  void Char(std::uint32_t codePoint, VTermModifier modifiers = VTERM_MOD_NONE);
  void Key(VTermKey key, VTermModifier modifiers = VTERM_MOD_NONE);
  void SendBytes(std::string_view bytes);
  // Sends the signal to the program (not to a job's leader).
  void Signal(int signalNumber);
  // The window gets a new size, as when the user drags it: the emulated screen first, then the
  // pseudo-terminal's (TIOCSWINSZ), on which the kernel sends SIGWINCH to the program.
  void Resize(int rows, int columns);
  // Closes the terminal, as when its window is closed: the program's side is hung up. Only the
  // program's end can be waited for afterwards.
  void HangUp();

  testing::AssertionResult WaitFor(const std::function<bool()>& condition, std::string_view what,
                                   std::chrono::milliseconds timeout = kDefaultWait);
  testing::AssertionResult WaitForText(std::string_view text);
  testing::AssertionResult WaitForRow(int row, std::string_view text);
  testing::AssertionResult WaitForCursorVisible(bool visible = true);
  testing::AssertionResult WaitForCursorAt(Position position);
  // Waits until the program has ended and all its output has been read.
  testing::AssertionResult WaitForExit(std::chrono::milliseconds timeout = kDefaultWait);

  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  // The row's text (UTF-8), trailing blanks removed.
  std::string RowText(int row) const;
  bool ScreenContains(std::string_view text) const;
  // The same for text written as a stream, which the terminal may have wrapped onto the next row
  // (a row filled to its last column goes on in the next one).
  bool WrappedTextContains(std::string_view text) const;
  CellColour Foreground(int row, int column) const;
  CellColour Background(int row, int column) const;
  bool Bold(int row, int column) const;
  Position Cursor() const;
  bool CursorVisible() const { return cursorVisible_; }
  int CursorShape() const { return cursorShape_; }
  // Every cursor shape the terminal has been set to, in order, the terminal's initial one first.
  const std::vector<int>& CursorShapes() const { return cursorShapes_; }
  // Every row, the cursor, the colour runs of each row, the last bytes received and the state
  // of the child.
  std::string Dump() const;
  // Every byte read from the program so far.
  const std::string& Received() const { return received_; }

  // The terminal modes of the pseudo-terminal now, and as they were before the start.
  termios Modes() const;
  const termios& InitialModes() const { return initialModes_; }
  // The program's pid.
  pid_t Pid() const { return programPid_; }
  const std::optional<ExitStatus>& Exit() const { return exit_; }
  // For a program started as a job: the wait statuses of its stops and continues (and of its
  // end) as its leader saw them, in order, as far as they have been read.
  const std::vector<int>& JobStatuses() const { return jobStatuses_; }

 private:
  struct VTermDeleter {
    void operator()(VTerm* vt) const { vterm_free(vt); }
  };

  static int OnTermProp(VTermProp prop, VTermValue* value, void* user);
  static int OnPushLine(int columns, const VTermScreenCell* cells, void* user);
  static int OnPopLine(int columns, VTermScreenCell* cells, void* user);
  static void OnOutput(const char* bytes, std::size_t length, void* user);
  int OpenTerminal();
  void TypeAhead(int slave);
  void FeedAnswering(std::string_view bytes);
  void WatchChild();
  bool Pump(Clock::time_point deadline);
  void ReadMaster();
  void ReadJobStatuses();
  void Reap();
  VTermScreenCell Cell(int row, int column) const;

  int rows_;
  int columns_;
  std::unique_ptr<VTerm, VTermDeleter> vt_;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  UniqueFd master_;
  UniqueFd pidfd_;
  UniqueFd jobStatusFd_;
  pid_t pid_ = -1;         // the child: the program, or a job's leader
  pid_t programPid_ = -1;  // the program
  std::vector<int> jobStatuses_;
  std::string jobStatusBytes_;  // a report not yet read whole
  termios initialModes_{};
  std::string utf8Tail_;
  // Queries libvterm does not answer, each with its answer.
  struct ExtraAnswer {
    std::string query;
    std::string answer;
  };
  std::vector<ExtraAnswer> extraAnswers_;
  bool answersQueries_ = true;
  bool holdingAnswers_ = false;
  std::string heldAnswers_;
  std::optional<std::string> answers_;  // collecting the answers to one read of the output
  std::string typedBeforeStart_;
  std::optional<Position> reportedSize_;  // rows and columns
  std::vector<std::vector<VTermScreenCell>> scrollback_;
  std::string received_;
  bool cursorVisible_ = true;
  int cursorShape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
  std::vector<int> cursorShapes_;
  bool outputEnded_ = false;
  std::optional<ExitStatus> exit_;
};

}  // namespace renfold::test
