#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "console/host/keyboard.h"
#include "console/host/library_api.h"
#include "console/host/linux/console_key_source.h"
#include "console/host/linux/owned_fd.h"
#include "console/host/linux/terminal_modes.h"
#include "console/host/terminal/alt_keypad_code.h"
#include "console/host/terminal/key_decoder.h"
#include "console/host/video.h"

namespace renfold::host::linux_host {

// The keyboard of a terminal: the bytes that arrive on the terminal are decoded into PC key
// events (presses, and releases where the terminal reports them), which pass through the watch
// into the type-ahead, as the keyboard service would take them: with the characters entered
// with Alt and the keypad, and a beep for a character it cannot place.
//
// A wait blocks in poll() on the terminal and on a wake pipe, so that a signal handler can end it
// by writing one byte to WakeFd() (Wake() does that). Once the terminal reports end of file or
// an error, no more input comes: the hang-up action runs (the program ends there), and without
// one waits block on the wake pipe alone.
//
// The keyboard is also a watch itself, for key events that do not come from the terminal (the
// break key that SIGINT stands for): it hands them to the watch installed at that moment, so
// that they reach the console exactly while the console's watch is installed. A break key press
// that comes while no watch is installed (the start) is kept and handed to the next watch.
class TerminalKeyboard final : public Keyboard, public KeyWatch {
 public:
  // How long the start waits for the terminal's answers, and the end for the terminal to take
  // back the key event reports.
  static constexpr std::chrono::milliseconds kAnswerWait{200};

  // ttyFd: the terminal, read in raw mode (VMIN 1, VTIME 0); not owned. -1: no keyboard. Throws
  // std::system_error when the wake pipe cannot be made.
  RENFOLD_CONSOLE_API explicit TerminalKeyboard(int ttyFd);
  TerminalKeyboard(const TerminalKeyboard&) = delete;
  TerminalKeyboard& operator=(const TerminalKeyboard&) = delete;
  // Out of line, so that a program using the shared library needs no vtable from it.
  RENFOLD_CONSOLE_API ~TerminalKeyboard() override;

  // The write end of the wake pipe (non-blocking).
  int WakeFd() const { return wakeWrite_.Get(); }
  // Writes the wake byte; safe in a signal handler, keeps errno.
  static void Wake(int wakeFd) noexcept;

  // Runs once when the terminal is found gone (hang-up, EIO, end of file); it should end the
  // program, since no key can come any more.
  void SetHangUpAction(std::function<void()> action) { hangUp_ = std::move(action); }

  // A break key press kept from before goes to the new watch at once.
  void SetWatch(KeyWatch* watch) override;
  // Hands a key event from outside the terminal to the watch installed now; a break key press
  // that finds none is kept for the next. Async-signal-safe.
  WatchVerdict Inspect(const KeyEvent& event) noexcept override;
  // The keys read so far; the terminal is read again only while it may hold unread input (see
  // unread_), so that a key typed alone costs its wait, its read and the answer's write.
  bool KeyWaiting() override;
  PcKey ReadKey() override;
  void WaitForInput() override;
  void Discard() override;

  // What the terminal answered at start.
  struct Answers {
    std::optional<CellPos> cursor;            // where its cursor stands, row and column from 1
    bool keyEventReports = false;             // it reports key events in full when asked to
    std::optional<std::string> cursorColour;  // its cursor colour, fit to be sent back
  };
  // Asks, in one write, where the terminal's cursor stands (CSI 6n), for its keyboard flags
  // (CSI ? u) and for its primary device attributes (CSI c), and reads until the last answer
  // arrives or the time is up: every terminal answers the attributes, only one that reports key
  // events in full answers the flags before them. Keys that arrive meanwhile stay in the
  // type-ahead. With askCursorColour, also for its cursor colour (OSC 12 ; ?), before the
  // attributes.
  RENFOLD_CONSOLE_API Answers AskTerminal(std::chrono::milliseconds timeout = kAnswerWait,
                                          bool askCursorColour = false);
  // Asks only for the keyboard flags and does not wait: the answer is taken whenever the
  // terminal is read (for a run that draws nothing on the terminal). An answer still unread at
  // the end is read then, with whatever else is waiting, so that it does not reach the shell as
  // typing. Needs TakeFullKeyReportsIn first.
  RENFOLD_CONSOLE_API void AskKeyboardFlags();

  // When the terminal answers the keyboard-flags query, at the start or later, the keyboard asks
  // it to report key events in full (the kitty keyboard protocol, flags 1|2|8|16: escape codes
  // for every key, with event types and the associated text), as a mode taken in `modes`. At
  // the end, once the flags are popped, the keyboard drops the key reports that the terminal
  // sent before it took the pop (they would reach the shell as text), up to the answer to a
  // device-attributes query asked after the pop, waiting at most kAnswerWait.
  void TakeFullKeyReportsIn(TerminalModes* modes) { modes_ = modes; }

  // The terminal has been asked to report key events in full.
  void ExpectFullKeyReports() { decoder_.SetFullKeyReports(true); }
  // Puts the terminal's cursor keys in their normal mode (CSI A to CSI D) as a mode taken in the
  // modes of TakeFullKeyReportsIn, so that PuTTY's SS3 C and SS3 D are Ctrl-Right and Ctrl-Left.
  // Given back as the normal mode too: the one a shell runs its commands in.
  RENFOLD_CONSOLE_API void TakeNormalCursorKeys();

  // Takes in every byte the terminal holds now, as the bytes of keys: before the terminal
  // switches to another form of key input.
  RENFOLD_CONSOLE_API void TakeInTypedBytes();
  // From now on the terminal's input is a Linux console's medium-raw keyboard, read through
  // `keys` (not owned; nullptr: bytes of keys again).
  void UseConsoleKeys(ConsoleKeySource* keys) { consoleKeys_ = keys; }
  // The terminal is a Linux console that sends the bytes of its keys: its own forms are decoded
  // as its keys (CSI P is Pause, the byte 1Ch is Ctrl+PrtSc).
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
  // One read from the terminal that poll() found ready (revents).
  void ReadReady(short revents);
  void TakeLineModeEnters(char* bytes, std::size_t count);
  void ResolveEscapeWhenDue();
  void PassEventsOn();
  // Milliseconds until a pending ESC counts as a key of its own; -1 when none is pending.
  int EscapeWaitMs() const;
  void DrainWakePipe();
  void EndInput();
  void NoteKeyboardFlags();
  void DropReportsBeforePopTaken();
  void DropUnreadFlagsAnswer();

  int tty_;
  bool ended_;
  // The terminal may hold input that has not been read: at the start, after a read that filled
  // the buffer or saw a hang-up. A read that took everything leaves what comes later to the next
  // wait, which then ends at once and reads it; KeyWaiting costs no system call until then.
  bool unread_ = true;
  OwnedFd wakeRead_;
  OwnedFd wakeWrite_;
  terminal::KeyDecoder decoder_;
  ConsoleKeySource* consoleKeys_ = nullptr;
  std::vector<KeyEvent> consoleEvents_;
  std::optional<Clock::time_point> escapeDeadline_;
  std::atomic<KeyWatch*> watch_{nullptr};
  // A break key press that found no watch (written before heldBreak_ is set).
  KeyEvent heldBreakEvent_{};
  std::atomic<bool> heldBreak_{false};
  TerminalModes* modes_ = nullptr;
  bool fullReportsOffered_ = false;  // the terminal answered the keyboard-flags query
  bool fullReportsTaken_ = false;
  // The characters entered with Alt and the keypad, from the key events passed on.
  terminal::AltKeypadCode altKeypadCode_;
  std::deque<PcKey> typeAhead_;
  std::function<void()> hangUp_;
  std::size_t lineModeBytes_ = 0;
};

}  // namespace renfold::host::linux_host
