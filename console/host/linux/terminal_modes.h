#pragma once

#include <sys/types.h>
#include <termios.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "console/host/terminal/terminal_restore_bytes.h"

namespace renfold::host::linux_host {

// Everything the program changes on its terminal and must give back: a list of the modes taken,
// in the order they were taken, each with the action that undoes it and the one that takes it
// again. The actions are prepared data (bytes to write, a termios to set, an ioctl with its
// argument), so that the signal handlers apply them without allocating: the whole list is
// undone in reverse order of taking on every end, every ending signal, the crash path and before
// a stop, and taken again in order after the stop.
//
// How a part adds a mode (from the main program, never from a signal handler):
// - Bytes (autowrap, the cursor's shape and visibility, the scroll region, the colours, the
//   kitty keyboard flags, the cursor colour):
//     const auto id = modes.TakeBytes(take, undo);
//   writes `take` now and adds the entry (take may be empty when the change is made by the part's
//   own writes). When the part's state changes, modes.SetBytes(*id, take, undo) prepares the new
//   pair: a handler sees the old pair or the new one, never a mix. The cursor colour is
//   TakeBytes("\x1b]12;<colour>\x1b\\", "\x1b]112\x1b\\") (or, as undo, the colour it had).
// - An ioctl on the terminal with an int argument (the Linux console's keyboard mode, its
//   lights):
//     modes.TakeIoctl(KDSKBMODE, K_MEDIUMRAW, oldMode);
//     const auto leds = modes.TakeIoctl(KDSETLED, lights, oldLights);
//   sets `take` now; modes.SetIoctl(*leds, lights, oldLights) when the lights change.
// - The terminal's termios: TakeTermios(taken, saved) (the session's raw input, see TtySession).
// Each Take returns nothing when the list is full or there is no terminal; then nothing was
// changed.
//
// A terminal that was hung up (a Linux console whose session ended, the kernel's vhangup)
// answers EIO on the old descriptor although the device lives on and keeps the modes: the next
// login would find them. Given the device and its path (SetDevice), the undo is then made
// through a fresh open of that device. A part that must wait after its undo at a normal end
// (until the terminal has taken it) passes a settle action, which End runs right after that
// entry's undo; it is never run by a signal handler.
//
// The list counts how many of its modes are taken now (the first ones, in order of taking), and
// each undo or take is made and counted in one step that no handler can enter: a handler that
// comes in the middle of a giving back (an ending signal during a stop, a stop or a continue
// during an end, the program's own end) goes on from where it stands, so every mode is given back
// exactly once, and nothing is taken again once the modes are given back for good.
class TerminalModes {
 public:
  using ModeId = std::size_t;
  using Settle = std::function<void()>;
  static constexpr std::size_t kMaxModes = 16;

  // tty: the terminal the modes are taken on, not owned; -1: none (every Take refused).
  explicit TerminalModes(int tty) noexcept : tty_(tty) {}
  ~TerminalModes();
  TerminalModes(const TerminalModes&) = delete;
  TerminalModes& operator=(const TerminalModes&) = delete;

  // The terminal's device, opened afresh when the descriptor answers EIO (a hang-up) and used
  // only when it is still that device; a path longer than kMaxPath is not kept.
  static constexpr std::size_t kMaxPath = 31;
  void SetDevice(std::string_view path, dev_t device) noexcept;

  bool HasTerminal() const noexcept { return tty_ >= 0; }
  int Terminal() const noexcept { return tty_; }

  std::optional<ModeId> TakeBytes(std::string_view take, std::string_view undo, Settle settle = {});
  bool SetBytes(ModeId id, std::string_view take, std::string_view undo);
  std::optional<ModeId> TakeIoctl(unsigned long request, int take, int undo);
  void SetIoctl(ModeId id, int take, int undo) noexcept;
  std::optional<ModeId> TakeTermios(const termios& taken, const termios& saved);

  // True while the modes are taken (not given back, not stopped). Async-signal-safe.
  bool Taken() const noexcept {
    const Counts now = Load();
    return now.taken > 0 && now.taken == now.filled;
  }

  // Undoes every mode, in reverse order of taking, until Resume (a stop). Async-signal-safe.
  void Suspend() noexcept;
  // Takes every mode again, in order, unless the modes were given back for good; true when they
  // were. Async-signal-safe.
  bool Resume() noexcept;
  // Undoes every mode for good: a later Resume does nothing. Async-signal-safe.
  void GiveBack() noexcept;
  // The same at a normal end of the program: each entry's settle action runs after its undo.
  void End();
  // Gives back every mode for good and forgets the terminal (before the handlers are installed).
  void LetGoOfTerminal() noexcept {
    GiveBack();
    tty_ = -1;
  }

 private:
  enum class Kind : unsigned char { Bytes, Ioctl, Termios };
  struct Entry {
    Kind kind = Kind::Bytes;
    terminal::TerminalRestoreBytes bytes;
    unsigned long request = 0;
    std::atomic<int> takeArgument{0};
    std::atomic<int> undoArgument{0};
    termios taken{};
    termios saved{};
    Settle settle;
  };

  // The entries filled, and how many of them (from the first) are taken now: one word, so that
  // a handler sees both as they were after a step, never between the two.
  struct Counts {
    std::size_t filled = 0;
    std::size_t taken = 0;
  };
  static constexpr unsigned kTakenBits = 16;
  static std::uint32_t Pack(Counts counts) noexcept {
    return static_cast<std::uint32_t>(counts.filled << kTakenBits | counts.taken);
  }
  static Counts Unpack(std::uint32_t word) noexcept {
    return {word >> kTakenBits, word & ((1U << kTakenBits) - 1)};
  }
  Counts Load() const noexcept { return Unpack(counts_.load()); }

  // The next free entry, or nullptr when the list is full, there is no terminal or no memory.
  Entry* NextFree() noexcept;
  // Filled entries only: each exists once it was counted.
  Entry& At(std::size_t index) const noexcept { return *entries_[index]; }
  // Takes the mode of the entry just filled (unless the list is given back for a stop, when
  // Resume takes it) and counts it, with no handler between.
  ModeId TakeNext(Entry& entry) noexcept;
  // One counted step from the counts `read`: the entry's take or undo applied when `act` (and it
  // does something), the counts set to `next`, with no handler between. False when a handler
  // changed the counts meanwhile (or gave the modes back for good before a take): read again.
  bool Step(std::uint32_t read, Entry& entry, bool take, bool act, Counts next) noexcept;
  // One step of giving back: undoes the last mode taken and counts it given back, with no
  // handler between. The index of the entry undone; nothing when none is taken.
  std::optional<std::size_t> UndoLast() noexcept;
  // One step of taking again: takes the first mode not taken and counts it. False when every
  // mode is taken or the modes are given back for good.
  bool TakeFirstNotTaken() noexcept;
  void Apply(const Entry& entry, bool take) noexcept;
  static bool ApplyOn(int fd, const Entry& entry, bool take) noexcept;
  // The entry's take or undo writes or sets nothing.
  static bool DoesNothing(const Entry& entry, bool take) noexcept;
  // The descriptor to give the modes back through after a hang-up; -1 when none opens.
  int Reopened() noexcept;

  int tty_;
  std::array<char, kMaxPath + 1> devicePath_{};
  dev_t device_ = 0;
  std::atomic<int> reopened_{-1};
  // Each entry (some 1.2 KB, most of it restore bytes) is made when its mode is first taken, off
  // the stack of the program's start: a run touches the memory of the modes it takes only, and
  // none without a terminal. The handlers read only entries already counted.
  std::array<std::unique_ptr<Entry>, kMaxModes> entries_;
  std::atomic<std::uint32_t> counts_{0};
  std::atomic<bool> ended_{false};
};

}  // namespace renfold::host::linux_host
