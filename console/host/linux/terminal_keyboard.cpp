#include "console/host/linux/terminal_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>
#include <utility>

#include "console/host/linux/locale_codeset.h"
#include "console/host/linux/write_all.h"

namespace renfold::host::linux_host {
namespace {

using terminal::StartAnswers;

int CeilMs(std::chrono::steady_clock::duration duration) {
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(duration).count();
  return static_cast<int>(std::clamp<decltype(ms)>(ms, 0, 60'000));
}

}  // namespace

TerminalKeyboard::TerminalKeyboard(int ttyFd, InputWait& wait)
    : tty_(ttyFd), wait_(wait), ended_(ttyFd < 0) {
  if (const auto highBytes = LocaleHighByteCharacters()) decoder_.SetHighByteCharacters(*highBytes);
}

TerminalKeyboard::~TerminalKeyboard() = default;

bool TerminalKeyboard::KeyWaiting() {
  TakeIn();
  return !typeAhead_.Empty();
}

PcKey TerminalKeyboard::ReadKey() {
  // A key already in the type-ahead is taken without asking the terminal again.
  while (typeAhead_.Empty() && !KeyWaiting()) WaitForInput();
  return typeAhead_.Pop();
}

void TerminalKeyboard::WaitForInput() {
  const InputWait::Outcome outcome = wait_.Wait(ended_ ? -1 : tty_, EscapeWaitMs());
  if (outcome.revents != 0) {
    // What woke the wait is read at once, without asking the terminal again.
    ReadReady(outcome.revents);
    PassEventsOn();
  } else if (!outcome.woken) {
    // Nothing followed the ESC in time: it stands for itself.
    decoder_.ResolvePending();
    escapeDeadline_.reset();
    PassEventsOn();
  }
}

void TerminalKeyboard::Discard() {
  unread_ = true;  // also what arrived since the last read
  TakeIn();
  typeAhead_.Clear();
}

void TerminalKeyboard::AskTerminal(bool askCursorColour) {
  if (ended_) return;
  askedAt_ = Clock::now();
  const std::string queries =
      std::exchange(modeBytes_, {}) + answers_.Ask(decoder_, askCursorColour);
  // The questions outstanding are a mode of their own: its settle at the end reads the answers
  // that came meanwhile.
  reports_.TakeQuestion([this] { DropUnreadAnswers(); });
  if (!WriteAll(tty_, queries)) {
    decoder_.CancelCursorReport();
    decoder_.CancelCursorColourAnswer();
    answers_.GiveUpPosition();
  }
}

std::optional<CellPos> TerminalKeyboard::StartPosition(std::chrono::milliseconds within) {
  ReadUntil([this] { return answers_.PositionSettled(); }, askedAt_ + within);
  answers_.GiveUpPosition();
  return answers_.Position();
}

void TerminalKeyboard::AwaitAnswers(std::chrono::milliseconds within) {
  ReadUntil([this] { return !answers_.Outstanding(); }, askedAt_ + within);
}

void TerminalKeyboard::TakeNormalCursorKeys(TerminalModes& modes) {
  constexpr std::string_view kNormalCursorKeys = "\x1b[?1l";
  if (ended_) return;
  // Taken writing nothing (no signals held for it), then written with the questions; taken
  // again after every stop.
  const auto mode = modes.TakeBytes({}, kNormalCursorKeys);
  if (!mode || !modes.SetBytes(*mode, kNormalCursorKeys, kNormalCursorKeys)) return;
  decoder_.SetNormalCursorKeys(true);
  modeBytes_ = kNormalCursorKeys;
}

void TerminalKeyboard::TakeInTypedBytes() {
  unread_ = true;
  TakeIn();
}

void TerminalKeyboard::AskKeyboardFlags() {
  if (ended_ || !reports_.CanTake()) return;
  if (!reports_.TakeQuestion([this] { DropUnreadAnswers(); })) return;
  WriteAll(tty_, answers_.AskKeyboardFlagsAlone());
}

void TerminalKeyboard::DropUnreadAnswers() {
  if (ended_ || !answers_.Outstanding()) return;
  while ((InputWait::Look(tty_) & POLLIN) != 0) {
    std::array<char, 256> buffer{};
    if (::read(tty_, buffer.data(), buffer.size()) <= 0) break;
  }
}

void TerminalKeyboard::NoteAnswers() {
  if (decoder_.TakeKeyboardFlags()) {
    answers_.NoteKeyboardFlags();
    if (reports_.Offer([this] { DropReportsBeforePopTaken(); })) decoder_.SetFullKeyReports(true);
  }
  answers_.Note(decoder_);
  if (auto colour = answers_.TakeCursorColour(); colour && onColour_) onColour_(std::move(*colour));
}

// The terminal answers in order: what comes before the answer to a query written after the pop
// was sent before the pop was taken (after the start's own attributes answer, when that is still
// to come).
void TerminalKeyboard::DropReportsBeforePopTaken() {
  answers_.Note(decoder_);
  while (decoder_.TakeAttributesAnswer()) {
  }
  if (ended_ || !WriteAll(tty_, StartAnswers::kAttributesQuery)) return;
  int toCome = answers_.AttributesOutstanding() ? 2 : 1;
  const auto deadline = Clock::now() + kAnswerWait;
  while (toCome > 0) {
    if (decoder_.TakeAttributesAnswer()) {
      --toCome;
      continue;
    }
    const auto now = Clock::now();
    if (now >= deadline) break;
    const InputWait::Outcome outcome = wait_.Wait(tty_, CeilMs(deadline - now));
    if ((outcome.revents & POLLIN) == 0) {
      if (outcome.woken) continue;
      break;
    }
    std::array<char, 256> buffer{};
    const ssize_t got = ::read(tty_, buffer.data(), buffer.size());
    if (got <= 0) break;
    decoder_.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
  }
  decoder_.TakeEvents();
  typeAhead_.Clear();
}

void TerminalKeyboard::TakeIn() {
  while (!ended_ && unread_) {
    const short revents = InputWait::Look(tty_);
    if (revents == 0) {
      unread_ = false;  // nothing now; what comes later ends the next wait
      break;
    }
    ReadReady(revents);
  }
  ResolveEscapeWhenDue();
  PassEventsOn();
}

void TerminalKeyboard::ReadUntil(const std::function<bool()>& done, Clock::time_point deadline) {
  for (;;) {
    TakeIn();
    if (done() || ended_) return;
    const auto now = Clock::now();
    if (now >= deadline) return;
    int waitMs = CeilMs(deadline - now);
    if (const int escapeMs = EscapeWaitMs(); escapeMs >= 0) waitMs = std::min(waitMs, escapeMs);
    // A signal meanwhile is acted on by the program's next step; the wait goes on.
    const InputWait::Outcome outcome = wait_.Wait(tty_, waitMs);
    if (outcome.revents != 0) ReadReady(outcome.revents);
  }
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

void TerminalKeyboard::PassEventsOn() {
  NoteAnswers();
  std::vector<KeyEvent> events = decoder_.TakeEvents();
  events.insert(events.end(), consoleEvents_.begin(), consoleEvents_.end());
  consoleEvents_.clear();
  // A character the code page lacks beeps, as the PC does for a key it cannot place.
  if (typeAhead_.Take(events)) WriteAll(tty_, "\a");
}

int TerminalKeyboard::EscapeWaitMs() const {
  if (!decoder_.EscapePending() || !escapeDeadline_) return -1;
  return CeilMs(*escapeDeadline_ - Clock::now());
}

}  // namespace renfold::host::linux_host
