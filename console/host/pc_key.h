#pragma once

#include <cstdint>

namespace renfold::host {

// A key as the PC keyboard service hands it out of the type-ahead: the character code (0, or 0xE0
// for a key of the enhanced keyboard, when the key gives no character) and the scan code.
struct PcKey {
  std::uint8_t character = 0;
  std::uint8_t scan = 0;
  friend bool operator==(const PcKey&, const PcKey&) = default;
};

// One press or release as the keyboard hardware reports it, with the shift state at that moment.
struct KeyEvent {
  std::uint8_t scan = 0;     // scan code, without the E0/E1 prefix
  bool extended = false;     // the code came behind an E0 or E1 prefix
  bool pausePrefix = false;  // the prefix was E1 (the Pause key's), not E0
  bool release = false;
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  bool givesKey = false;  // a press that puts `key` into the type-ahead when it is passed on
  // A press of a character that the code page lacks: the keyboard beeps, as the PC does for a
  // key it cannot place, when the event is passed on.
  bool unplaceable = false;
  PcKey key{};
};

enum class WatchVerdict { PassOn, Swallow };

// Sees every key event before the type-ahead does. Runs wherever events are decoded, signal
// handlers included, so an implementation only sets flags.
class KeyWatch {
 public:
  virtual WatchVerdict Inspect(const KeyEvent& event) noexcept = 0;

 protected:
  KeyWatch() = default;
  ~KeyWatch() = default;
  KeyWatch(const KeyWatch&) = default;
  KeyWatch& operator=(const KeyWatch&) = default;
};

// Scan codes of the PC keyboard, as the keyboard service reports them for the keys that the line
// editor and the keyboard watch tell apart.
namespace scan {
inline constexpr std::uint8_t kEsc = 0x01;
inline constexpr std::uint8_t kTwo = 0x03;  // Ctrl-2 gives character 0 with this scan code
inline constexpr std::uint8_t kBackspace = 0x0E;
inline constexpr std::uint8_t kTab = 0x0F;  // also Shift-Tab, with character 0
inline constexpr std::uint8_t kEnter = 0x1C;
inline constexpr std::uint8_t kCtrl = 0x1D;
inline constexpr std::uint8_t kLeftShift = 0x2A;
inline constexpr std::uint8_t kC = 0x2E;
inline constexpr std::uint8_t kRightShift = 0x36;
inline constexpr std::uint8_t kPrtScOrPadStar = 0x37;
inline constexpr std::uint8_t kAlt = 0x38;
inline constexpr std::uint8_t kCapsLock = 0x3A;
inline constexpr std::uint8_t kF1 = 0x3B;  // F1..F10: 3Bh..44h
inline constexpr std::uint8_t kNumLock = 0x45;
inline constexpr std::uint8_t kScrollLockOrBreak = 0x46;
inline constexpr std::uint8_t kHome = 0x47;
inline constexpr std::uint8_t kUp = 0x48;
inline constexpr std::uint8_t kPgUp = 0x49;
inline constexpr std::uint8_t kLeft = 0x4B;
inline constexpr std::uint8_t kRight = 0x4D;
inline constexpr std::uint8_t kEnd = 0x4F;
inline constexpr std::uint8_t kDown = 0x50;
inline constexpr std::uint8_t kPgDn = 0x51;
inline constexpr std::uint8_t kIns = 0x52;
inline constexpr std::uint8_t kDel = 0x53;
inline constexpr std::uint8_t kShiftF1 = 0x54;  // Shift-F1..F10: 54h..5Dh
inline constexpr std::uint8_t kCtrlF1 = 0x5E;   // Ctrl-F1..F10: 5Eh..67h
inline constexpr std::uint8_t kAltF1 = 0x68;    // Alt-F1..F10: 68h..71h
inline constexpr std::uint8_t kCtrlPrtSc = 0x72;
inline constexpr std::uint8_t kCtrlLeft = 0x73;
inline constexpr std::uint8_t kCtrlRight = 0x74;
inline constexpr std::uint8_t kCtrlEnd = 0x75;
inline constexpr std::uint8_t kCtrlPgDn = 0x76;
inline constexpr std::uint8_t kCtrlHome = 0x77;
inline constexpr std::uint8_t kAlt1 = 0x78;  // Alt-1..Alt-=: 78h..83h
inline constexpr std::uint8_t kAltEquals = 0x83;
inline constexpr std::uint8_t kCtrlPgUp = 0x84;
inline constexpr std::uint8_t kF11 = 0x85;
inline constexpr std::uint8_t kF12 = 0x86;
inline constexpr std::uint8_t kShiftF11 = 0x87;
inline constexpr std::uint8_t kShiftF12 = 0x88;
inline constexpr std::uint8_t kCtrlF11 = 0x89;
inline constexpr std::uint8_t kCtrlF12 = 0x8A;
inline constexpr std::uint8_t kAltF11 = 0x8B;
inline constexpr std::uint8_t kAltF12 = 0x8C;
}  // namespace scan

}  // namespace renfold::host
