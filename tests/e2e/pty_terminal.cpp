/*
 * Runs a program on a real pseudo-terminal and plays the terminal's part with libvterm. Start or
 * StartAsJob opens the terminal, types ahead, spawns the child and watches it; from then on output
 * is read, queries are answered and the child is reaped inside Pump, which WaitFor drives, so the
 * screen stands still between waits. ReadMaster keeps the raw bytes and passes them through
 * FeedAnswering to the emulator, whose cells the text, colour and cursor calls read. Rows and
 * columns count from 1 here and from 0 in libvterm.
 */
#include "pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <system_error>
#include <utility>

#include "spawn.h"
#include "utf8.h"

namespace renfold::test {
namespace {

[[noreturn]] void ThrowErrno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

CellColour FromVTerm(const VTermColor& colour, bool foreground) {
  // The default test must come first: libvterm marks a default colour with a flag beside its
  // ordinary value, so the tests below would report it as an indexed or RGB colour.
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return CellColour::Default();
  }
  if (VTERM_COLOR_IS_INDEXED(&colour)) return CellColour::Indexed(colour.indexed.idx);
  return CellColour::Rgb(colour.rgb.red, colour.rgb.green, colour.rgb.blue);
}

ExitStatus Decode(int waitStatus) {
  if (WIFEXITED(waitStatus)) return ExitStatus::Code(WEXITSTATUS(waitStatus));
  // What is not a normal exit is taken as death by a signal. That holds because Reap calls waitpid
  // without WUNTRACED or WCONTINUED, so stops and continues are not reported.
  return ExitStatus::Signal(WTERMSIG(waitStatus));
}

int MillisecondsUntil(Clock::time_point deadline) {
  // Rounded up, so that 0.4 ms left waits 1 ms instead of spinning on zero timeouts. A deadline
  // already past gives 0, since poll takes a negative timeout as waiting without end.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // the program has gone: nothing reads the keys any more
    }
    // A write may take part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const CellColour& colour) {
  switch (colour.kind) {
    case CellColour::Kind::Default:
      return out << "default";
    case CellColour::Kind::Indexed:
      return out << "index " << colour.index;
    case CellColour::Kind::Rgb:
      return out << "rgb(" << colour.red << "," << colour.green << "," << colour.blue << ")";
  }
  return out;
}

std::ostream& operator<<(std::ostream& out, const Position& position) {
  return out << "row " << position.row << " column " << position.column;
}

std::ostream& operator<<(std::ostream& out, const ExitStatus& status) {
  if (status.exited) return out << "exit code " << status.code;
  return out << "signal " << status.signal << " (" << strsignal(status.signal) << ")";
}

std::vector<std::string> DefaultEnvironment() {
  const char* home = std::getenv("HOME");
  // A fixed list instead of the test runner's own environment, so that its TERM or LANG cannot
  // change what the program prints; HOME alone is passed on.
  return {"TERM=xterm-256color", "LANG=C.UTF-8", "PATH=/usr/local/bin:/usr/bin:/bin",
          std::string("HOME=") + (home != nullptr ? home : "/")};
}

bool SameModes(const termios& a, const termios& b) {
  // Compared field by field, because padding between the fields of a termios may differ while the
  // modes are equal.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

std::string DescribeModes(const termios& modes) {
  std::ostringstream out;
  out << std::hex << "iflag=" << modes.c_iflag << " oflag=" << modes.c_oflag
      << " cflag=" << modes.c_cflag << " lflag=" << modes.c_lflag << " cc=";
  // cc_t is a character type; without the cast the stream would print raw control characters.
  for (const cc_t value : modes.c_cc) out << static_cast<int>(value) << ' ';
  return out.str();
}

PtyTerminal::PtyTerminal(int rows, int columns)
    : rows_(rows), columns_(columns), vt_(vterm_new(rows, columns)) {
  if (!vt_) throw std::runtime_error("vterm_new failed");
  vterm_set_utf8(vt_.get(), 1);
  // libvterm keeps this pointer for its callbacks, so the object must stay at the address where it
  // was built.
  vterm_output_set_callback(vt_.get(), &PtyTerminal::OnOutput, this);
  screen_ = vterm_obtain_screen(vt_.get());
  // libvterm holds a pointer to the callbacks struct, not a copy, which is why it is a member and
  // not a local.
  callbacks_.settermprop = &PtyTerminal::OnTermProp;
  // The callbacks go in before the reset, which reports the initial cursor state through them.
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  vterm_screen_reset(screen_, 1);
}

PtyTerminal::~PtyTerminal() {
  // Once exit_ is set the child has been reaped and its pid may belong to another process, so
  // nothing is killed then.
  if (pid_ > 0 && !exit_) {
    kill(programPid_, SIGKILL);
    // In a job the child to reap is the leader, not the program, so it must be killed as well or
    // the waitpid below could block.
    if (pid_ != programPid_) kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

// Opens the pseudo-terminal; returns its slave side, which the caller closes once the child has
// it: the parent keeps no slave open, so the master reports EIO once the child's side is closed.
int PtyTerminal::OpenTerminal() {
  // pid_ stays set after the child has ended, so one object runs one program.
  if (pid_ > 0) throw std::logic_error("PtyTerminal started twice");
  int master = -1;
  int slave = -1;
  winsize size{};
  // A test may have the kernel report a size other than the emulator's; without one the two agree.
  const Position reported = reportedSize_.value_or(Position{rows_, columns_});
  size.ws_row = static_cast<unsigned short>(reported.row);
  size.ws_col = static_cast<unsigned short>(reported.column);
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) ThrowErrno("openpty");
  // Owned at once, so the throw further down closes it.
  master_ = UniqueFd(master);
  // Without this a spawned program would inherit the master, and closing it in HangUp would not
  // hang up the terminal.
  fcntl(master, F_SETFD, FD_CLOEXEC);
  // Taken before a child exists, so these are the modes it must restore.
  if (tcgetattr(slave, &initialModes_) != 0) {
    close(slave);
    ThrowErrno("tcgetattr");
  }
  return slave;
}

void PtyTerminal::WatchChild() {
  // A pidfd becomes readable when the process ends, which lets Pump poll for the child's end
  // beside its output. A child that has already ended is still there to open, as it has not been
  // reaped yet.
  pidfd_ = UniqueFd(static_cast<int>(syscall(SYS_pidfd_open, pid_, 0)));
  if (!pidfd_.Valid()) ThrowErrno("pidfd_open");
}

void PtyTerminal::TypeAhead(int slave) {
  if (typedBeforeStart_.empty()) return;
  WriteAll(master_.Get(), typedBeforeStart_);
  // In line mode the slave becomes readable once the line is complete.
  pollfd line{slave, POLLIN, 0};
  // The text must therefore end its line: an unfinished line leaves the slave unreadable, and the
  // wait runs out.
  if (poll(&line, 1, static_cast<int>(kDefaultWait.count())) != 1) {
    throw std::runtime_error("the typed-ahead line never reached the terminal driver");
  }
}

void PtyTerminal::Start(const Launch& launch) {
  const UniqueFd slave(OpenTerminal());
  // Typed before the spawn, so the line is already in the input queue when the program first
  // reads.
  TypeAhead(slave.Get());
  pid_ = SpawnOnTerminal(launch, master_.Get(), slave.Get());
  programPid_ = pid_;
  WatchChild();
}

void PtyTerminal::StartAsJob(const Launch& launch) {
  const UniqueFd slave(OpenTerminal());
  TypeAhead(slave.Get());
  SpawnedJob job = SpawnJobOnTerminal(launch, master_.Get(), slave.Get());
  // The leader is the process watched and reaped, while programPid_ is the one Signal reaches.
  // Outside a job the two are equal, and Dump tells a job by their difference.
  pid_ = job.leader;
  programPid_ = job.program;
  jobStatusFd_ = std::move(job.statuses);
  WatchChild();
}

void PtyTerminal::Feed(std::string_view bytes) {
  // A read can end inside a character. The unfinished bytes wait in utf8Tail_ and go in front of
  // the next piece, so an é cut into C3 and A9 reaches the emulator whole.
  std::string data = utf8Tail_;
  data.append(bytes);
  const std::size_t complete = CompleteUtf8Prefix(data);
  vterm_input_write(vt_.get(), data.data(), complete);
  utf8Tail_ = data.substr(complete);
}

// What the terminal answers to one piece of the program's output goes back in one write, as a
// real terminal answers the queries of one write (the program asks its start queries at once).
// The queries libvterm does not know, when answered, are answered in their place among the
// others.
void PtyTerminal::FeedAnswering(std::string_view bytes) {
  // While answers_ holds a string, OnOutput collects libvterm's answers in it instead of sending
  // them.
  answers_.emplace();
  for (;;) {
    const ExtraAnswer* first = nullptr;
    std::size_t firstAt = std::string_view::npos;
    for (const ExtraAnswer& extra : extraAnswers_) {
      const std::size_t at = bytes.find(extra.query);
      // A query not found gives npos, which is not below firstAt. The earliest match wins, and of
      // two at the same place the one listed first.
      if (at < firstAt) {
        firstAt = at;
        first = &extra;
      }
    }
    if (first == nullptr) break;
    const std::size_t end = firstAt + first->query.size();
    // Feeding up to the query's end makes libvterm answer what came before it first. With a known
    // query, an extra one and another known one, the answers join in that same order.
    Feed(bytes.substr(0, end));
    *answers_ += first->answer;
    // This is what moves the loop on, so a query must not be empty: one matched at 0 would remove
    // nothing.
    bytes.remove_prefix(end);
  }
  Feed(bytes);
  const std::string answers = std::move(*answers_);
  // Back to direct sending before anything is written, so that keys typed later are not collected.
  answers_.reset();
  // With answering off the output has still reached the screen; the answers alone are dropped.
  if (!answersQueries_) return;
  if (holdingAnswers_) {
    heldAnswers_ += answers;
  } else {
    SendBytes(answers);
  }
}

void PtyTerminal::ReleaseAnswers() {
  holdingAnswers_ = false;
  // The flag is cleared first, so later answers go straight out; the held ones leave in a single
  // write, and a second call sends nothing.
  SendBytes(std::exchange(heldAnswers_, {}));
}

void PtyTerminal::Type(std::string_view utf8Text) {
  for (const char32_t codePoint : DecodeUtf8(utf8Text)) Char(codePoint);
}

void PtyTerminal::Char(std::uint32_t codePoint, VTermModifier modifiers) {
  // The emulator encodes the key and hands the bytes to OnOutput, which sends them on, as answers_
  // is empty outside FeedAnswering.
  vterm_keyboard_unichar(vt_.get(), codePoint, modifiers);
}

void PtyTerminal::Key(VTermKey key, VTermModifier modifiers) {
  vterm_keyboard_key(vt_.get(), key, modifiers);
}

void PtyTerminal::SendBytes(std::string_view bytes) {
  // Before the start and after HangUp there is no master, and the bytes are dropped.
  if (master_.Valid()) WriteAll(master_.Get(), bytes);
}

void PtyTerminal::Signal(int signalNumber) {
  if (pid_ > 0 && !exit_) kill(programPid_, signalNumber);
}

void PtyTerminal::Resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  // The emulator changes first: the ioctl makes the kernel send SIGWINCH, and the redraw that
  // follows must meet a screen of the new size. Before the start the ioctl is skipped, and
  // OpenTerminal uses the stored size.
  vterm_set_size(vt_.get(), rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (master_.Valid() && ioctl(master_.Get(), TIOCSWINSZ, &size) != 0) ThrowErrno("TIOCSWINSZ");
}

void PtyTerminal::HangUp() {
  master_.Reset();
  // With the master closed no end of output can be read, so it is recorded here; otherwise
  // WaitForExit would wait for it in vain.
  outputEnded_ = true;
}

void PtyTerminal::KeepScrollback() {
  // Until this is called, lines scrolled off the top are not kept, and a screen that grows gets
  // none back.
  callbacks_.sb_pushline = &PtyTerminal::OnPushLine;
  callbacks_.sb_popline = &PtyTerminal::OnPopLine;
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
}

int PtyTerminal::OnPushLine(int columns, const VTermScreenCell* cells, void* user) {
  auto* self = static_cast<PtyTerminal*>(user);
  // The cells are copied, since libvterm lends them for the duration of the call. The newest line
  // is at the back, where OnPopLine takes it.
  self->scrollback_.emplace_back(cells, cells + columns);
  return 1;
}

int PtyTerminal::OnPopLine(int columns, VTermScreenCell* cells, void* user) {
  auto* self = static_cast<PtyTerminal*>(user);
  // Zero tells libvterm that there is no line to bring back.
  if (self->scrollback_.empty()) return 0;
  const std::vector<VTermScreenCell>& line = self->scrollback_.back();
  // A line narrower than the screen now goes on in blanks of the terminal's own colours.
  VTermScreenCell blank{};
  blank.width = 1;
  vterm_state_get_default_colors(vterm_obtain_state(self->vt_.get()), &blank.fg, &blank.bg);
  for (int column = 0; column < columns; ++column) {
    const auto at = static_cast<std::size_t>(column);
    // A line kept at 80 columns and brought back at 100 fills columns 0 to 79 and gets blanks in
    // 80 to 99; a line wider than the screen is cut.
    cells[column] = at < line.size() ? line[at] : blank;
  }
  self->scrollback_.pop_back();
  return 1;
}

int PtyTerminal::OnTermProp(VTermProp prop, VTermValue* value, void* user) {
  auto* self = static_cast<PtyTerminal*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean != 0;
  if (prop == VTERM_PROP_CURSORSHAPE) {
    self->cursorShape_ = value->number;
    // The whole sequence is kept, so a shape set and changed again between two waits can still be
    // seen.
    self->cursorShapes_.push_back(value->number);
  }
  return 1;
}

void PtyTerminal::OnOutput(const char* bytes, std::size_t length, void* user) {
  auto* self = static_cast<PtyTerminal*>(user);
  // During FeedAnswering the bytes are answers to queries and are gathered; at other times they
  // come from Type, Char or Key and go out at once.
  if (self->answers_) {
    self->answers_->append(bytes, length);
  } else {
    self->SendBytes(std::string_view(bytes, length));
  }
}

// One round of waiting for output or the child's end; false when neither can come any more.
bool PtyTerminal::Pump(Clock::time_point deadline) {
  struct Source {
    int fd;
    void (PtyTerminal::*read)();
  };
  // Built anew each round, because sources drop out: the master at the end of output, the status
  // pipe when it closes, the pidfd once the child is reaped.
  std::vector<Source> sources;
  if (master_.Valid() && !outputEnded_)
    sources.push_back({master_.Get(), &PtyTerminal::ReadMaster});
  if (jobStatusFd_.Valid()) sources.push_back({jobStatusFd_.Get(), &PtyTerminal::ReadJobStatuses});
  if (pidfd_.Valid() && !exit_) sources.push_back({pidfd_.Get(), &PtyTerminal::Reap});
  if (sources.empty()) return false;
  std::vector<pollfd> fds;
  for (const Source& source : sources) fds.push_back({source.fd, POLLIN, 0});
  // Short slices, so that a condition on something besides the terminal (a file) is seen too.
  constexpr int kSliceMilliseconds = 20;
  const int ready =
      poll(fds.data(), fds.size(), std::min(kSliceMilliseconds, MillisecondsUntil(deadline)));
  if (ready < 0 && errno != EINTR) ThrowErrno("poll");
  // A slice that ran out or a signal that interrupted poll still counts as a round, so WaitFor
  // checks its condition again.
  if (ready <= 0) return true;
  for (std::size_t k = 0; k < sources.size(); ++k) {
    // Tested for any event, not for POLLIN alone: a closed slave shows as POLLHUP, and the read
    // must still happen to meet the end.
    if (fds[k].revents != 0) (this->*sources[k].read)();
  }
  return true;
}

void PtyTerminal::ReadMaster() {
  char buffer[4096];
  const ssize_t got = read(master_.Get(), buffer, sizeof buffer);
  if (got > 0) {
    // The raw bytes are kept beside the screen for checks on escape sequences, which the emulator
    // swallows.
    received_.append(buffer, static_cast<std::size_t>(got));
    FeedAnswering(std::string_view(buffer, static_cast<std::size_t>(got)));
  } else if (got == 0 || errno == EIO) {
    outputEnded_ = true;  // the slave side is closed: the child has ended
  } else if (errno != EINTR && errno != EAGAIN) {
    ThrowErrno("read from the pseudo-terminal");
  }
}

void PtyTerminal::ReadJobStatuses() {
  char buffer[256];
  const ssize_t got = read(jobStatusFd_.Get(), buffer, sizeof buffer);
  if (got < 0) {
    if (errno != EINTR) ThrowErrno("read the job's statuses");
    return;
  }
  if (got == 0) {
    // A closed pipe would poll as ready for good; dropping it lets Pump run out of sources and
    // return false.
    jobStatusFd_.Reset();  // the leader has gone
    return;
  }
  jobStatusBytes_.append(buffer, static_cast<std::size_t>(got));
  int status = 0;
  // The leader sends plain ints, and a read may cut one: with 4-byte ints, 6 bytes yield one
  // status and leave 2 for the next read.
  while (jobStatusBytes_.size() >= sizeof status) {
    std::memcpy(&status, jobStatusBytes_.data(), sizeof status);
    jobStatuses_.push_back(status);
    jobStatusBytes_.erase(0, sizeof status);
  }
}

void PtyTerminal::Reap() {
  int status = 0;
  // WNOHANG keeps a wake-up without an ended child from blocking the test; exit_ then stays empty.
  const pid_t done = waitpid(pid_, &status, WNOHANG);
  if (done == pid_) exit_ = Decode(status);
}

testing::AssertionResult PtyTerminal::WaitFor(const std::function<bool()>& condition,
                                              std::string_view what,
                                              std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  // Tested before any reading, so a condition that already holds passes without taking in more
  // output, and one met in the last round passes even after the deadline.
  while (!condition()) {
    if (Clock::now() >= deadline) {
      return testing::AssertionFailure()
             << "timed out after " << timeout.count() << " ms waiting for " << what << "\n"
             << Dump();
    }
    // False means that neither output nor the child's end can come any more. The condition is
    // tried once more, since the last bytes or a file may just have met it.
    if (!Pump(deadline) && !condition()) {
      return testing::AssertionFailure() << "the program ended before " << what << "\n" << Dump();
    }
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult PtyTerminal::WaitForText(std::string_view text) {
  return WaitFor([&] { return ScreenContains(text); },
                 "the text \"" + std::string(text) + "\" on the screen");
}

testing::AssertionResult PtyTerminal::WaitForRow(int row, std::string_view text) {
  return WaitFor([&] { return RowText(row) == text; },
                 "row " + std::to_string(row) + " to read \"" + std::string(text) + "\"");
}

testing::AssertionResult PtyTerminal::WaitForCursorVisible(bool visible) {
  return WaitFor([&] { return cursorVisible_ == visible; },
                 visible ? "the cursor to be shown" : "the cursor to be hidden");
}

testing::AssertionResult PtyTerminal::WaitForCursorAt(Position position) {
  std::ostringstream what;
  what << "the cursor at " << position;
  return WaitFor([&] { return Cursor() == position; }, what.str());
}

testing::AssertionResult PtyTerminal::WaitForExit(std::chrono::milliseconds timeout) {
  // Both are needed, as they come in either order: the child can be reaped while its last output
  // is unread. After success the screen and Received are complete.
  return WaitFor([&] { return exit_.has_value() && outputEnded_; }, "the program to end", timeout);
}

VTermScreenCell PtyTerminal::Cell(int row, int column) const {
  VTermScreenCell cell{};
  // From here on the 1-based row and column of the tests become libvterm's 0-based ones.
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  return cell;
}

std::string PtyTerminal::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= columns_; ++column) {
    const VTermScreenCell cell = Cell(row, column);
    if (cell.chars[0] == 0xFFFFFFFFU) continue;  // right half of a wide character
    // A cell with nothing written becomes a blank, so that text after a gap keeps its distance.
    if (cell.chars[0] == 0) {
      text.push_back(' ');
      continue;
    }
    // A cell can hold a base character followed by combining marks; a zero ends the list unless it
    // is full.
    for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL && cell.chars[k] != 0; ++k) {
      AppendUtf8(text, cell.chars[k]);
    }
  }
  // On a blank row npos + 1 is 0 and the whole string goes. Blanks the program wrote at the end of
  // a row cannot be told from empty cells.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

bool PtyTerminal::ScreenContains(std::string_view text) const {
  for (int row = 1; row <= rows_; ++row) {
    if (RowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

bool PtyTerminal::WrappedTextContains(std::string_view text) const {
  std::string joined;
  for (int row = 1; row <= rows_; ++row) {
    joined += RowText(row);
    const std::uint32_t last = Cell(row, columns_).chars[0];
    // A row filled to its last column is taken to run on into the next, so a text broken at the
    // right edge is found; otherwise the line break keeps separate rows from matching as one.
    if (last == 0 || last == ' ') joined.push_back('\n');
  }
  return joined.find(text) != std::string::npos;
}

CellColour PtyTerminal::Foreground(int row, int column) const {
  return FromVTerm(Cell(row, column).fg, true);
}

CellColour PtyTerminal::Background(int row, int column) const {
  return FromVTerm(Cell(row, column).bg, false);
}

bool PtyTerminal::Bold(int row, int column) const {
  return Cell(row, column).attrs.bold != 0;
}

Position PtyTerminal::Cursor() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &position);
  return {position.row + 1, position.col + 1};
}

std::string PtyTerminal::Dump() const {
  std::ostringstream out;
  out << "---- screen " << rows_ << "x" << columns_ << ", cursor at " << Cursor()
      << (cursorVisible_ ? " (shown" : " (hidden") << ", shape " << cursorShape_ << ")\n";
  for (int row = 1; row <= rows_; ++row) {
    out << (row < 10 ? " " : "") << row << "|" << RowText(row) << "\n";
    std::ostringstream runs;
    int start = 1;
    // One step past the last column closes the final run. With colour in columns 5 to 10, the run
    // 1-4 is in default colours and left out, column 11 writes 5-10, and the end closes the rest.
    for (int column = 2; column <= columns_ + 1; ++column) {
      if (column <= columns_ && Foreground(row, column) == Foreground(row, start) &&
          Background(row, column) == Background(row, start)) {
        continue;
      }
      const CellColour fg = Foreground(row, start);
      const CellColour bg = Background(row, start);
      if (fg != CellColour::Default() || bg != CellColour::Default()) {
        runs << " " << start << "-" << column - 1 << ":" << fg << "/" << bg;
      }
      start = column;
    }
    if (!runs.str().empty()) out << "   colours" << runs.str() << "\n";
  }
  constexpr std::size_t kTail = 200;
  const std::size_t from = received_.size() > kTail ? received_.size() - kTail : 0;
  out << "---- last bytes received: ";
  for (std::size_t i = from; i < received_.size(); ++i) {
    const auto byte = static_cast<unsigned char>(received_[i]);
    // The backslash is escaped too, so that a printed \x1B stands for an escape byte and not for
    // those four characters.
    if (byte >= 32 && byte < 127 && byte != '\\') {
      out << received_[i];
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out << escaped;
    }
  }
  out << "\n---- child: ";
  if (pid_ <= 0) {
    out << "not started";
  } else if (exit_) {
    out << "ended with " << *exit_;
  } else {
    out << "pid " << pid_ << " running";
  }
  if (programPid_ != pid_) {
    out << ", a job: program pid " << programPid_ << ", wait statuses";
    // Raw wait statuses in hex: on Linux 0x100 is exit code 1 and 0x9 is death by signal 9.
    for (const int status : jobStatuses_) out << " " << std::hex << "0x" << status << std::dec;
  }
  out << (outputEnded_ ? ", output ended" : "") << "\n";
  return out.str();
}

termios PtyTerminal::Modes() const {
  // Needs an open master, so this throws before the start and after HangUp.
  termios modes{};
  // On Linux the master reports the modes of its slave side.
  if (tcgetattr(master_.Get(), &modes) != 0) ThrowErrno("tcgetattr");
  return modes;
}

}  // namespace renfold::test
