#include "console/host/terminal/key_event_report.h"

#include <cstddef>
#include <optional>
#include <utility>

#include "console/host/cp437.h"

namespace renfold::host::terminal {
namespace {

// How a numbered key becomes PC key events.
enum class Kind : std::uint8_t {
  Key,        // the key itself
  PadCursor,  // a keypad key with Num Lock off: the keypad's scan code, the cursor key's codes
  Pause,      // the Pause key: E1-prefixed Ctrl+Num Lock, with Ctrl the Break key
  NoCode,     // a key that gives no key code in any shift state
};

struct NumberedKey {
  int number;
  PcKeyId key;
  Kind kind = Kind::Key;
};

constexpr PcKeyId kCapsLock{scan::kCapsLock, false};
constexpr PcKeyId kScrollLock{scan::kScrollLockOrBreak, false};
constexpr PcKeyId kNumLock{scan::kNumLock, false};
constexpr PcKeyId kPause{scan::kNumLock, false};
constexpr PcKeyId kMenu{0x5D, true};
constexpr PcKeyId kLeftShift{scan::kLeftShift, false};
constexpr PcKeyId kRightShift{scan::kRightShift, false};
constexpr PcKeyId kLeftCtrl{scan::kCtrl, false};
constexpr PcKeyId kRightCtrl{scan::kCtrl, true};
constexpr PcKeyId kLeftAlt{scan::kAlt, false};
constexpr PcKeyId kRightAlt{scan::kAlt, true};
constexpr PcKeyId kLeftWindows{0x5B, true};
constexpr PcKeyId kRightWindows{0x5C, true};
constexpr PcKeyId kPadBegin{0x4C, false};

// The protocol's numbers for keys without a character. The keypad keys with Num Lock off keep
// the keypad's own scan code (no E0 prefix) and give the codes of the cursor key they stand for.
// clang-format off
constexpr NumberedKey kNumberedKeys[] = {
    {57358, kCapsLock},           {57359, kScrollLock},
    {57360, kNumLock},            {57361, keys::kPrintScreen},
    {57362, kPause, Kind::Pause}, {57363, kMenu},
    {57399, keys::PadDigit(0)},   {57400, keys::PadDigit(1)},
    {57401, keys::PadDigit(2)},   {57402, keys::PadDigit(3)},
    {57403, keys::PadDigit(4)},   {57404, keys::PadDigit(5)},
    {57405, keys::PadDigit(6)},   {57406, keys::PadDigit(7)},
    {57407, keys::PadDigit(8)},   {57408, keys::PadDigit(9)},
    {57409, keys::kPadDot},       {57410, keys::kPadSlash},
    {57411, keys::kPadStar},      {57412, keys::kPadMinus},
    {57413, keys::kPadPlus},      {57414, keys::kPadEnter},
    {57417, keys::kLeft, Kind::PadCursor},  {57418, keys::kRight, Kind::PadCursor},
    {57419, keys::kUp, Kind::PadCursor},    {57420, keys::kDown, Kind::PadCursor},
    {57421, keys::kPgUp, Kind::PadCursor},  {57422, keys::kPgDn, Kind::PadCursor},
    {57423, keys::kHome, Kind::PadCursor},  {57424, keys::kEnd, Kind::PadCursor},
    {57425, keys::kIns, Kind::PadCursor},   {57426, keys::kDel, Kind::PadCursor},
    {57427, kPadBegin, Kind::NoCode},  // keypad 5 with Num Lock off
    {57441, kLeftShift},  {57442, kLeftCtrl},     {57443, kLeftAlt},  {57444, kLeftWindows},
    {57447, kRightShift}, {57448, kRightCtrl},    {57449, kRightAlt}, {57450, kRightWindows},
    {57453, kRightAlt},  // AltGr (ISO level 3 shift) is the right Alt key
};
// clang-format on

constexpr char32_t kUnicodeLimit = 0x110000;
constexpr int kPrivateUseFirst = 0xE000;  // the protocol's own numbers lie here
constexpr int kPrivateUseLast = 0xF8FF;

const NumberedKey* FindNumbered(int number) {
  for (const NumberedKey& entry : kNumberedKeys) {
    if (entry.number == number) return &entry;
  }
  return nullptr;
}

// The code page 437 byte that a code point types; none for the code page's symbols of the
// control codes, which as keys would act as Enter, Backspace or Ctrl-C.
std::optional<std::uint8_t> TypedByte(char32_t codePoint) {
  if (codePoint >= kUnicodeLimit) return std::nullopt;
  const auto byte = UnicodeToCp437(codePoint);
  if (!byte || *byte < 0x20) return std::nullopt;
  return byte;
}

bool IsControl(char32_t codePoint) {
  return codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0);
}

KeyEvent Release(KeyEvent event) {
  event.release = true;
  event.givesKey = false;
  event.key = {};
  return event;
}

// The key code a press gives, with the character the terminal says the key typed: Shift, AltGr
// and other layouts type what the key shows. A combination that gives a code without a
// character (Alt or Ctrl with the key) keeps it; a text without a code page 437 byte types nothing.
void TakeText(KeyEvent& event, std::span<const char32_t> text) {
  // A control character as text (Enter, Tab) says nothing the key's own code does not.
  if (text.empty() || IsControl(text.front())) return;
  const auto byte = TypedByte(text.front());
  const bool characterKey = !event.givesKey || event.key.character != 0;
  if (!characterKey) return;
  if (byte) {
    event.givesKey = true;
    event.key = TypedCharacterKey(*byte, event.key.scan != 0 ? event.key.scan : event.scan);
  } else {
    event.givesKey = false;
    event.key = {};
    event.unplaceable = true;
  }
}

// Further characters of one report (a composed sequence) arrive like characters entered with
// Alt and the keypad: scan code 0.
void AppendFurtherText(std::vector<KeyEvent>& out, std::span<const char32_t> text) {
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (!IsControl(text[i])) AppendCharacter(out, text[i]);
  }
}

void AppendEvent(std::vector<KeyEvent>& out, KeyEvent event, const KeyReport& report) {
  if (report.action == KeyAction::Release) {
    out.push_back(Release(event));
    return;
  }
  TakeText(event, report.text);
  out.push_back(event);
  AppendFurtherText(out, report.text);
}

void AppendPause(std::vector<KeyEvent>& out, const KeyReport& report) {
  if (report.action == KeyAction::Press) AppendPauseKey(out, report.modifiers);
}

constexpr int kPauseNumber = 57362;

// The shift-state bit that a modifier key itself stands for; none for other keys.
std::optional<std::uint8_t> ModifierKeyBit(int number) {
  switch (number) {
    case 57441:
    case 57447:
      return modifier::kShift;
    case 57442:
    case 57448:
      return modifier::kCtrl;
    case 57443:
    case 57449:
      return modifier::kAlt;
    default:
      return std::nullopt;
  }
}

}  // namespace

PcKey TypedCharacterKey(std::uint8_t character, std::uint8_t scanCode) {
  constexpr std::uint8_t kExtendedMarker = 0xE0;
  return {character, character == kExtendedMarker ? std::uint8_t{0} : scanCode};
}

void AppendCharacter(std::vector<KeyEvent>& out, char32_t codePoint) {
  KeyEvent event;
  if (const auto byte = TypedByte(codePoint)) {
    event.givesKey = true;
    event.key = {*byte, 0};
  } else {
    event.unplaceable = true;
  }
  out.push_back(event);
}

void AppendPauseKey(std::vector<KeyEvent>& out, std::uint8_t held) {
  if ((held & modifier::kCtrl) != 0) {
    KeyEvent make = PressOf({scan::kScrollLockOrBreak, true}, held);
    out.push_back(make);
    out.push_back(Release(make));
    return;
  }
  const auto withCtrl = static_cast<std::uint8_t>(held | modifier::kCtrl);
  KeyEvent ctrl = PressOf(kLeftCtrl, withCtrl);
  KeyEvent numLock = PressOf(kNumLock, withCtrl);
  ctrl.extended = numLock.extended = true;
  ctrl.pausePrefix = numLock.pausePrefix = true;
  out.push_back(ctrl);
  out.push_back(numLock);
  ctrl.ctrl = numLock.ctrl = false;  // the Ctrl of the prefix is let go first
  out.push_back(Release(ctrl));
  out.push_back(Release(numLock));
}

KeyReport UnreportedBreak::Adjust(int number, KeyReport report) {
  if (const auto bit = ModifierKeyBit(number)) {
    const std::uint8_t own = report.action == KeyAction::Release ? 0 : *bit;
    heldSinceKey_ = static_cast<std::uint8_t>(heldSinceKey_ | report.modifiers | own);
    return report;
  }
  const std::uint8_t held = std::exchange(heldSinceKey_, 0);
  if (number != kPauseNumber || report.action == KeyAction::Repeat) return report;
  if (report.action == KeyAction::Press) {
    pausePressed_ = true;
    return report;
  }
  if (std::exchange(pausePressed_, false)) return report;
  report.action = KeyAction::Press;
  report.modifiers = static_cast<std::uint8_t>(report.modifiers | held | modifier::kCtrl);
  return report;
}

KeyAction KeyActionOf(int eventType) {
  switch (eventType) {
    case 2:
      return KeyAction::Repeat;
    case 3:
      return KeyAction::Release;
    default:
      return KeyAction::Press;
  }
}

std::uint8_t ProtocolModifiers(int parameter) {
  if (parameter <= 1) return 0;
  constexpr int kPcBits = modifier::kShift | modifier::kAlt | modifier::kCtrl;
  return static_cast<std::uint8_t>((parameter - 1) & kPcBits);
}

void AppendPcKey(std::vector<KeyEvent>& out, PcKeyId key, const KeyReport& report) {
  AppendEvent(out, PressOf(key, report.modifiers), report);
}

bool AppendNumberedKey(std::vector<KeyEvent>& out, int number, const KeyReport& report) {
  if (number > 0 && number < 0x80) {
    const TypedKey typed = KeyForAscii(static_cast<std::uint8_t>(number));
    KeyReport own = report;
    own.modifiers = static_cast<std::uint8_t>(own.modifiers | typed.modifiers);
    AppendPcKey(out, typed.key, own);
    return true;
  }
  if (const NumberedKey* entry = FindNumbered(number)) {
    switch (entry->kind) {
      case Kind::Key:
        AppendPcKey(out, entry->key, report);
        break;
      case Kind::PadCursor: {
        KeyEvent event = PressOf(entry->key, report.modifiers);
        event.extended = false;
        AppendEvent(out, event, report);
        break;
      }
      case Kind::Pause:
        AppendPause(out, report);
        break;
      case Kind::NoCode: {
        KeyEvent event = PressOf(entry->key, report.modifiers);
        event.givesKey = false;
        event.key = {};
        out.push_back(report.action == KeyAction::Release ? Release(event) : event);
        break;
      }
    }
    return true;
  }
  // A key of another layout that the PC keyboard does not have (or 0: text without a key): its
  // character, scan code 0.
  const bool beyondAscii = number >= 0xA0 && number < static_cast<int>(kUnicodeLimit) &&
                           (number < kPrivateUseFirst || number > kPrivateUseLast);
  const bool character = number == 0 || beyondAscii;
  if (!character) return false;
  AppendEvent(out, KeyEvent{}, report);
  return true;
}

}  // namespace renfold::host::terminal
