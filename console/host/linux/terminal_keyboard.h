#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "console/host/keyboard.h"
#include "console/host/library_api.h"
#include "console/host/linux/owned_fd.h"
#include "console/host/terminal/key_decoder.h"
#include "console/host/video.h"

namespace renfold::host::linux_host {

// The keyboard of a terminal: the bytes that arrive on the terminal are decoded into PC key
// presses, which pass through the watch into the type-ahead.
//
// A wait blocks in poll() on the terminal and on a wake pipe, so that a signal handler can end it
// by writing one byte to WakeFd() (Wake() does that). Once the terminal reports end of file or
// an error, no more input comes: the hang-up action runs (the program ends there), and without
// one waits block on the wake pipe alone.
//
// The keyboard is also a watch itself, for key events that do not come from the terminal (the
// break key that SIGINT stands for): it hands them to the watch installed at that moment, so
// that they reach the console exactly while the console's watch is installed.
class TerminalKeyboard final : public Keyboard, public KeyWatch {
 public:
  // ttyFd: the terminal, read in raw mode (VMIN 1, VTIME 0); not owned. -1: no keyboard.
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

  void SetWatch(KeyWatch* watch) override { watch_.store(watch); }
  // The keys read so far; the terminal is read again only while it may hold unread input (see
  // unread_), so that a key typed alone costs its wait, its read and the answer's write.
  // Async-signal-safe.
  WatchVerdict Inspect(const KeyEvent& event) noexcept override;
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
  RENFOLD_CONSOLE_API Answers AskTerminal(std::chrono::milliseconds timeout,
                                          bool askCursorColour = false);

  // The terminal has been asked to report key events in full.
  void ExpectFullKeyReports() { decoder_.SetFullKeyReports(true); }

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

  int tty_;
  bool ended_;
  // The terminal may hold input that has not been read: at the start, after a read that filled
  // the buffer or saw a hang-up. A read that took everything leaves what comes later to the next
  // wait, which then ends at once and reads it; KeyWaiting costs no system call until then.
  bool unread_ = true;
  OwnedFd wakeRead_;
  OwnedFd wakeWrite_;
  terminal::KeyDecoder decoder_;
  std::optional<Clock::time_point> escapeDeadline_;
  std::atomic<KeyWatch*> watch_{nullptr};
  std::deque<PcKey> typeAhead_;
  std::function<void()> hangUp_;
  std::size_t lineModeBytes_ = 0;
};

}  // namespace renfold::host::linux_host
