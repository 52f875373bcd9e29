#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/host/keyboard.h"
#include "console/host/linux/console_key_source.h"
#include "console/host/linux/input_wait.h"
#include "console/host/linux/key_report_mode.h"
#include "console/host/linux/terminal_modes.h"
#include "console/host/linux/type_ahead.h"
#include "console/host/terminal/key_decoder.h"
#include "console/host/terminal/start_answers.h"
#include "console/host/video.h"

namespace renfold::host::linux_host {

// The keyboard of a terminal: the bytes that arrive on the terminal are decoded into PC key
// events (presses, and releases where the terminal reports them), which pass through the watch
// into the type-ahead; the answers to the program's questions among them are taken whenever they
// come and never typed.
//
// Every wait blocks in the program's one wait (InputWait) on the terminal, so that a signal
// handler ends it. Once the terminal reports end of file or an error, no more input comes: the
// hang-up action runs (the program ends there), and without one waits block on the wake pipe
// alone.
class TerminalKeyboard final : public Keyboard, public KeyWatch {
 public:
  // How long the first drawing waits for the start position on a terminal that does not answer,
  // and the end for the terminal to take back the key event reports.
  static constexpr std::chrono::milliseconds kAnswerWait{200};

  // ttyFd: the terminal, read in raw mode (VMIN 1, VTIME 0); not owned. -1: no keyboard. wait:
  // the program's one wait, not owned.
  TerminalKeyboard(int ttyFd, InputWait& wait);
  TerminalKeyboard(const TerminalKeyboard&) = delete;
  TerminalKeyboard& operator=(const TerminalKeyboard&) = delete;
  // Out of line, so that a program using the shared library needs no vtable from it.
  ~TerminalKeyboard() override;

  // Runs once when the terminal is found gone (hang-up, EIO, end of file); it should end the
  // program, since no key can come any more.
  void SetHangUpAction(std::function<void()> action) { hangUp_ = std::move(action); }

  void SetWatch(KeyWatch* watch) override { typeAhead_.SetWatch(watch); }
  // The break key from outside the terminal (SIGINT), for the watch installed now; see TypeAhead.
  // Async-signal-safe.
  WatchVerdict Inspect(const KeyEvent& event) noexcept override {
    return typeAhead_.Inspect(event);
  }
  // The keys read so far; the terminal is read again only while it may hold unread input (see
  // unread_), so that a key typed alone costs its wait, its read and the answer's write.
  bool KeyWaiting() override;
  PcKey ReadKey() override;
  void WaitForInput() override;
  void Discard() override;

  // Asks, in one write, where the terminal's cursor stands (CSI 6n), for its keyboard flags
  // (CSI ? u), with askCursorColour for its cursor colour (OSC 12 ; ?), and for its primary
  // device attributes (CSI c); does not wait (see StartPosition). Every answer is taken whenever
  // it comes; keys that arrive among them stay in the type-ahead. With TakeFullKeyReportsIn
  // first, answers still unread at the end are read then, so that they do not reach the shell.
  void AskTerminal(bool askCursorColour = false);
  // Where the terminal's cursor stood when asked: waits until its answer comes, or until the
  // terminal has answered the later attributes query without it, at most `within` from the
  // asking; nothing without an answer by then (a later one is taken, never typed).
  std::optional<CellPos> StartPosition(std::chrono::milliseconds within = kAnswerWait);
  // Waits until every answer asked for has come, at most `within` from the asking: before the
  // terminal switches to another form of key input.
  void AwaitAnswers(std::chrono::milliseconds within = kAnswerWait);
  // Receives the cursor colour the terminal answers, fit to be sent back, whenever it comes.
  void OnCursorColour(std::function<void(std::string)> receive) { onColour_ = std::move(receive); }
  // The terminal has answered the keyboard-flags query: it reports key events in full.
  bool FullKeyReportsOffered() const { return reports_.Offered(); }

  // Asks only for the keyboard flags (for a run that draws nothing on the terminal); the answer
  // is taken whenever the terminal is read. Needs TakeFullKeyReportsIn first.
  void AskKeyboardFlags();
  // When the terminal answers the keyboard-flags query, the keyboard asks it to report key
  // events in full, as a mode taken in `modes` (see KeyReportMode). At the end, once the flags
  // are popped, it drops the key reports that the terminal sent before it took the pop, up to
  // the answer to a device-attributes query asked after the pop, waiting at most kAnswerWait.
  void TakeFullKeyReportsIn(TerminalModes* modes) { reports_.TakeIn(modes); }
  // The terminal has been asked to report key events in full.
  void ExpectFullKeyReports() { decoder_.SetFullKeyReports(true); }
  // Puts the terminal's cursor keys in their normal mode (CSI A to CSI D) as a mode taken in
  // `modes`, so that PuTTY's SS3 C and SS3 D are Ctrl-Right and Ctrl-Left; written with the
  // questions of AskTerminal, which comes next. Given back as the normal mode too: the one a
  // shell runs its commands in.
  void TakeNormalCursorKeys(TerminalModes& modes);

  // Takes in every byte the terminal holds now, as the bytes of keys: before the terminal
  // switches to another form of key input, and when keys came while the program waited for
  // something else (the printer).
  void TakeInTypedBytes();
  // From now on the terminal's input is a Linux console's medium-raw keyboard, read through
  // `keys` (not owned; nullptr: bytes of keys again).
  void UseConsoleKeys(ConsoleKeySource* keys) { consoleKeys_ = keys; }
  // The terminal is a Linux console that sends the bytes of its keys: its own forms are decoded
  // as its keys (CSI P is Pause).
  void KnowLinuxConsole() { decoder_.SetLinuxConsole(true); }

  // The first `count` bytes still to come were typed before raw mode began: their line feeds
  // are the Enter key, turned into a line feed by the terminal driver.
  void TypedBeforeRawMode(std::size_t count) { lineModeBytes_ = count; }

  // The terminal has reported end of file or an error (or there is none).
  bool InputEnded() const { return ended_; }

 private:
  using Clock = std::chrono::steady_clock;

  // Reads what may have arrived without blocking, decodes it and passes the events on.
  void TakeIn();
  // Reads and decodes until done() or the deadline.
  void ReadUntil(const std::function<bool()>& done, Clock::time_point deadline);
  // One read from the terminal that the wait found ready (revents).
  void ReadReady(short revents);
  void TakeLineModeEnters(char* bytes, std::size_t count);
  void ResolveEscapeWhenDue();
  void PassEventsOn();
  void NoteAnswers();
  // Milliseconds until a pending ESC counts as a key of its own; -1 when none is pending.
  int EscapeWaitMs() const;
  void EndInput();
  void DropReportsBeforePopTaken();
  void DropUnreadAnswers();

  int tty_;
  InputWait& wait_;
  bool ended_;
  // The terminal may hold input that has not been read: at the start, after a read that filled
  // the buffer or saw a hang-up. A read that took everything leaves what comes later to the next
  // wait, which then ends at once and reads it; KeyWaiting costs no system call until then.
  bool unread_ = true;
  terminal::KeyDecoder decoder_;
  // Mode bytes to write with the start's questions (one write for both).
  std::string modeBytes_;
  ConsoleKeySource* consoleKeys_ = nullptr;
  std::vector<KeyEvent> consoleEvents_;
  std::optional<Clock::time_point> escapeDeadline_;
  TypeAhead typeAhead_;
  terminal::StartAnswers answers_;
  Clock::time_point askedAt_{};
  std::function<void(std::string)> onColour_;
  KeyReportMode reports_;
  std::function<void()> hangUp_;
  std::size_t lineModeBytes_ = 0;
};

}  // namespace renfold::host::linux_host
