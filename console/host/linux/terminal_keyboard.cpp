#include "console/host/linux/terminal_keyboard.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "console/host/linux/locale_codeset.h"
#include "console/host/linux/write_all.h"
#include "console/host/terminal/cursor_colour.h"

namespace renfold::host::linux_host {
namespace {

// Cursor position, keyboard flags, (cursor colour,) primary device attributes: answered in this
// order.
constexpr std::string_view kPositionAndFlagsQueries = "\x1b[6n\x1b[?u";
constexpr std::string_view kKeyboardFlagsQuery = "\x1b[?u";
constexpr std::string_view kAttributesQuery = "\x1b[c";
// Flags 1|2|8|16 of the kitty keyboard protocol: disambiguated escape codes, event types (press,
// repeat, release), every key as an escape code (the modifier keys too), the associated text.
constexpr std::string_view kPushKeyEventReports = "\x1b[>27u";
constexpr std::string_view kPopKeyEventReports = "\x1b[<u";
constexpr std::string_view kNormalCursorKeys = "\x1b[?1l";

std::string StartQueries(bool askCursorColour) {
  std::string queries(kPositionAndFlagsQueries);
  if (askCursorColour) queries += terminal::kCursorColourQuery;
  queries += kAttributesQuery;
  return queries;
}

bool IsBreakPress(const KeyEvent& event) {
  return event.scan == scan::kScrollLockOrBreak && event.extended && event.ctrl && !event.release;
}

int CeilMs(std::chrono::steady_clock::duration duration) {
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(duration).count();
  return static_cast<int>(std::clamp<decltype(ms)>(ms, 0, 60'000));
}

}  // namespace

TerminalKeyboard::TerminalKeyboard(int ttyFd) : tty_(ttyFd), ended_(ttyFd < 0) {
  std::array<int, 2> fds{};
  if (::pipe2(fds.data(), O_NONBLOCK | O_CLOEXEC) != 0) {
    throw std::system_error(errno, std::generic_category(), "wake pipe");
  }
  wakeRead_ = OwnedFd(fds[0]);
  wakeWrite_ = OwnedFd(fds[1]);
  if (const auto highBytes = LocaleHighByteCharacters()) decoder_.SetHighByteCharacters(*highBytes);
}

TerminalKeyboard::~TerminalKeyboard() = default;

void TerminalKeyboard::Wake(int wakeFd) noexcept {
  const int savedErrno = errno;
  // A full pipe already holds a wake-up; nothing else can go wrong that a handler could mend.
  WriteAll(wakeFd, "\x01", WhenFull::GiveUp);
  errno = savedErrno;
}

bool TerminalKeyboard::KeyWaiting() {
  TakeIn();
  return !typeAhead_.empty();
}

PcKey TerminalKeyboard::ReadKey() {
  // A key already in the type-ahead is taken without asking the terminal again.
  while (typeAhead_.empty() && !KeyWaiting()) WaitForInput();
  const PcKey key = typeAhead_.front();
  typeAhead_.pop_front();
  return key;
}

void TerminalKeyboard::WaitForInput() {
  std::array<pollfd, 2> fds{{{wakeRead_.Get(), POLLIN, 0}, {tty_, POLLIN, 0}}};
  const nfds_t count = ended_ ? 1 : 2;
  const int ready = ::poll(fds.data(), count, EscapeWaitMs());
  if (ready < 0) return;  // interrupted by a signal
  if (ready == 0) {
    // Nothing followed the ESC in time: it stands for itself.
    decoder_.ResolvePending();
    escapeDeadline_.reset();
    PassEventsOn();
    return;
  }
  if (fds[0].revents != 0) DrainWakePipe();
  // What woke the wait is read at once, without asking the terminal again.
  if (count == 2 && fds[1].revents != 0) {
    ReadReady(fds[1].revents);
    PassEventsOn();
  }
}

void TerminalKeyboard::Discard() {
  unread_ = true;  // also what arrived since the last read
  TakeIn();
  typeAhead_.clear();
}

TerminalKeyboard::Answers TerminalKeyboard::AskTerminal(std::chrono::milliseconds timeout,
                                                        bool askCursorColour) {
  Answers answers;
  if (ended_) return answers;
  decoder_.ExpectCursorReport();
  if (askCursorColour) decoder_.ExpectCursorColourAnswer();
  if (!WriteAll(tty_, StartQueries(askCursorColour))) {
    decoder_.CancelCursorReport();
    decoder_.CancelCursorColourAnswer();
    return answers;
  }
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    int waitMs = CeilMs(deadline - Clock::now());
    if (const int escapeMs = EscapeWaitMs(); escapeMs >= 0) waitMs = std::min(waitMs, escapeMs);
    pollfd tty{tty_, POLLIN, 0};
    const int ready = ::poll(&tty, 1, waitMs);  // an interruption just means looking again
    if (ready > 0) ReadReady(tty.revents);
    if (ready == 0) unread_ = false;
    TakeIn();
    if (auto position = decoder_.TakeCursorReport()) answers.cursor = position;
    if (auto colour = decoder_.TakeCursorColourAnswer()) answers.cursorColour = std::move(colour);
    if (decoder_.TakeAttributesAnswer()) break;
    if (ended_ || Clock::now() >= deadline) break;
  }
  decoder_.CancelCursorReport();
  decoder_.CancelCursorColourAnswer();
  answers.keyEventReports = fullReportsOffered_;
  return answers;
}

void TerminalKeyboard::TakeNormalCursorKeys() {
  if (ended_ || modes_ == nullptr) return;
  if (modes_->TakeBytes(kNormalCursorKeys, kNormalCursorKeys)) decoder_.SetNormalCursorKeys(true);
}

void TerminalKeyboard::TakeInTypedBytes() {
  unread_ = true;
  TakeIn();
}

void TerminalKeyboard::AskKeyboardFlags() {
  if (ended_ || modes_ == nullptr) return;
  // The question outstanding is a mode of its own: its settle at the end reads the answer.
  if (!modes_->TakeBytes({}, {}, [this] { DropUnreadFlagsAnswer(); })) return;
  WriteAll(tty_, kKeyboardFlagsQuery);
}

void TerminalKeyboard::DropUnreadFlagsAnswer() {
  if (fullReportsOffered_ || ended_) return;
  for (;;) {
    pollfd tty{tty_, POLLIN, 0};
    if (::poll(&tty, 1, 0) <= 0 || (tty.revents & POLLIN) == 0) break;
    std::array<char, 256> buffer{};
    if (::read(tty_, buffer.data(), buffer.size()) <= 0) break;
  }
}

void TerminalKeyboard::NoteKeyboardFlags() {
  if (!decoder_.TakeKeyboardFlags()) return;
  fullReportsOffered_ = true;
  if (modes_ == nullptr || fullReportsTaken_) return;
  fullReportsTaken_ = modes_
                          ->TakeBytes(kPushKeyEventReports, kPopKeyEventReports,
                                      [this] { DropReportsBeforePopTaken(); })
                          .has_value();
  if (fullReportsTaken_) decoder_.SetFullKeyReports(true);
}

// The terminal answers in order: what comes before the answer to a query written after the pop
// was sent before the pop was taken.
void TerminalKeyboard::DropReportsBeforePopTaken() {
  if (ended_ || !WriteAll(tty_, kAttributesQuery)) return;
  const auto deadline = Clock::now() + kAnswerWait;
  while (!decoder_.TakeAttributesAnswer()) {
    pollfd tty{tty_, POLLIN, 0};
    const int ready = ::poll(&tty, 1, CeilMs(deadline - Clock::now()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (tty.revents & POLLIN) == 0) break;
    std::array<char, 256> buffer{};
    const ssize_t got = ::read(tty_, buffer.data(), buffer.size());
    if (got <= 0) break;
    decoder_.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
  }
  decoder_.TakeEvents();
  typeAhead_.clear();
}

void TerminalKeyboard::TakeIn() {
  while (!ended_ && unread_) {
    pollfd tty{tty_, POLLIN, 0};
    if (::poll(&tty, 1, 0) <= 0) {
      unread_ = false;  // nothing now; what comes later ends the next wait
      break;
    }
    ReadReady(tty.revents);
  }
  ResolveEscapeWhenDue();
  PassEventsOn();
}

void TerminalKeyboard::ReadReady(short revents) {
  if ((revents & POLLNVAL) != 0) {
    ended_ = true;
    return;
  }
  std::array<char, 256> buffer{};
  const ssize_t got = ::read(tty_, buffer.data(), buffer.size());
  if (got > 0) {
    const auto count = static_cast<std::size_t>(got);
    if (consoleKeys_ != nullptr) {
      consoleKeys_->Feed(std::string_view(buffer.data(), count), consoleEvents_);
    } else {
      TakeLineModeEnters(buffer.data(), count);
      decoder_.Feed(std::string_view(buffer.data(), count));
    }
    // The time for the rest of an escape sequence runs from the last byte that arrived.
    if (decoder_.EscapePending()) {
      escapeDeadline_ = Clock::now() + terminal::KeyDecoder::kEscapeTimeout;
    } else {
      escapeDeadline_.reset();
    }
    // A read that filled the buffer may have left more; a hang-up has its end still to read.
    unread_ =
        static_cast<std::size_t>(got) == buffer.size() || (revents & (POLLHUP | POLLERR)) != 0;
    return;
  }
  if (got < 0 && errno == EINTR) return;
  if (got < 0 && errno == EAGAIN && (revents & POLLIN) != 0) {
    unread_ = false;
    return;
  }
  EndInput();  // end of file, EIO after a hang-up, or an error with nothing to read
}

void TerminalKeyboard::EndInput() {
  ended_ = true;
  if (hangUp_) std::exchange(hangUp_, nullptr)();
}

void TerminalKeyboard::TakeLineModeEnters(char* bytes, std::size_t count) {
  const std::size_t typed = std::min(count, lineModeBytes_);
  std::replace(bytes, bytes + typed, '\n', '\r');
  lineModeBytes_ -= typed;
}

void TerminalKeyboard::ResolveEscapeWhenDue() {
  if (!decoder_.EscapePending()) return;
  if (ended_ || !escapeDeadline_ || Clock::now() >= *escapeDeadline_) {
    decoder_.ResolvePending();
    escapeDeadline_.reset();
  }
}

void TerminalKeyboard::SetWatch(KeyWatch* watch) {
  watch_.store(watch);
  if (watch != nullptr && heldBreak_.exchange(false)) watch->Inspect(heldBreakEvent_);
}

WatchVerdict TerminalKeyboard::Inspect(const KeyEvent& event) noexcept {
  if (KeyWatch* watch = watch_.load()) return watch->Inspect(event);
  if (!IsBreakPress(event)) return WatchVerdict::PassOn;
  if (!heldBreak_.load()) {
    heldBreakEvent_ = event;
    heldBreak_.store(true);
  }
  // A watch installed meanwhile may have looked for a held press too early.
  if (KeyWatch* watch = watch_.load(); watch != nullptr && heldBreak_.exchange(false)) {
    watch->Inspect(heldBreakEvent_);
  }
  return WatchVerdict::Swallow;
}

void TerminalKeyboard::PassEventsOn() {
  NoteKeyboardFlags();
  std::vector<KeyEvent> events = decoder_.TakeEvents();
  events.insert(events.end(), consoleEvents_.begin(), consoleEvents_.end());
  consoleEvents_.clear();
  for (const KeyEvent& event : events) {
    if (Inspect(event) != WatchVerdict::PassOn) continue;
    if (const auto entered = altKeypadCode_.Take(event)) typeAhead_.push_back(*entered);
    if (event.release) continue;
    if (event.givesKey) {
      typeAhead_.push_back(event.key);
    } else if (event.unplaceable) {
      WriteAll(tty_, "\a");  // a character the code page lacks
    }
  }
}

int TerminalKeyboard::EscapeWaitMs() const {
  if (!decoder_.EscapePending() || !escapeDeadline_) return -1;
  return CeilMs(*escapeDeadline_ - Clock::now());
}

void TerminalKeyboard::DrainWakePipe() {
  std::array<char, 64> buffer{};
  for (;;) {
    const ssize_t got = ::read(wakeRead_.Get(), buffer.data(), buffer.size());
    if (got > 0) continue;
    if (got < 0 && errno == EINTR) continue;
    return;
  }
}

}  // namespace renfold::host::linux_host
