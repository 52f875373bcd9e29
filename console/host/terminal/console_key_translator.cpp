#include "console/host/terminal/console_key_translator.h"

#include <utility>

#include "console/host/cp437.h"
#include "console/host/terminal/key_event_report.h"
#include "console/host/terminal/linux_keycodes.h"
#include "console/host/terminal/pc_key_table.h"

namespace renfold::host::terminal {
namespace {

constexpr std::uint8_t kScrollLight = 1;
constexpr std::uint8_t kNumLight = 2;
constexpr std::uint8_t kCapsLight = 4;

// The characters the console gives its dead keys, by value: grave, acute, circumflex, tilde,
// diaeresis, cedilla, then macron, breve, dot above, ring, double acute, caron, ogonek, iota, the
// voiced and semi-voiced sound marks, dot below, hook, horn, stroke, comma above, reversed comma
// above, double grave, inverted breve, comma below, currency and Greek, as ASCII stand-ins.
constexpr char32_t kDeadCharacters[] = {
    U'`', U'\'', U'^', U'~', U'"', U',', U'_', U'U', U'.', U'*', U'=', U'c', U'k', U'i',
    U'#', U'o',  U'!', U'?', U'+', U'-', U')', U'(', U':', U'n', U';', U'$', U'@',
};

// The PC keyboard's Print Screen sends a fake left Shift (E0 2A) before its own code when no Shift
// or Ctrl is held; with Alt it is the SysRq key, scan 54h.
constexpr PcKeyId kFakeShift{scan::kLeftShift, true};
constexpr PcKeyId kSysRq{0x54, false};

// A keymap to use when the console's own cannot be read: the PC's modifier and lock keys; the
// characters then come from the PC key table (the US layout).
std::optional<Keysym> FallbackKeysym(int code) {
  switch (code) {
    case keycode::kLeftShift:
    case keycode::kRightShift:
      return Keysym{keysym::kShift, keysym::kShiftBit, 0};
    case 29:
    case keycode::kRightCtrl:
      return Keysym{keysym::kShift, keysym::kCtrlBit, 0};
    case 56:
    case keycode::kRightAlt:
      return Keysym{keysym::kShift, keysym::kAltBit, 0};
    case 58:
      return Keysym{keysym::kSpecial, keysym::kCapsLock, 0};
    case keycode::kNumLock:
      return Keysym{keysym::kSpecial, keysym::kNumLock, 0};
    case keycode::kScrollLock:
      return Keysym{keysym::kSpecial, keysym::kScrollLock, 0};
    default:
      return std::nullopt;
  }
}

bool IsSpecial(const Keysym& sym, std::uint8_t value) {
  return sym.type == keysym::kSpecial && sym.value == value;
}

bool IsControlCharacter(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// What the keypad's keys type, by their keysym values (the console's own list).
constexpr char32_t kPadCharacters[] = U"0123456789+-*/\r,.?()#";

// The PC's own modifier keys, by keycode.
constexpr int kLeftCtrl = 29;
constexpr int kLeftAlt = 56;

KeyEvent Bare(PcKeyId key, std::uint8_t modifiers) {
  KeyEvent event = PressOf(key, modifiers);
  event.givesKey = false;
  event.key = {};
  return event;
}

}  // namespace

std::uint8_t LightBits(LockState locks) {
  return static_cast<std::uint8_t>((locks.scroll ? kScrollLight : 0) | (locks.num ? kNumLight : 0) |
                                   (locks.caps ? kCapsLight : 0));
}

LockState LocksOfBits(std::uint8_t bits) {
  return {(bits & kCapsLight) != 0, (bits & kNumLight) != 0, (bits & kScrollLight) != 0};
}

ConsoleKeyTranslator::ConsoleKeyTranslator(Keymap keymap, LockState locks)
    : keymap_(std::move(keymap)), ownKeymap_(keymap_.HasTable(0)), locks_(locks) {}

void ConsoleKeyTranslator::ForgetHeldKeys() {
  held_.fill(Held{});
  shiftDown_.fill(0);
}

bool ConsoleKeyTranslator::ModifierHeld() const {
  for (const std::uint8_t count : shiftDown_) {
    if (count > 0) return true;
  }
  return false;
}

void ConsoleKeyTranslator::KeepOnlyModifiersHeld(std::uint8_t heldBits) {
  for (Held& held : held_) {
    if (held.shiftBit >= 0 && (heldBits & (1U << held.shiftBit)) == 0) held = Held{};
  }
  for (int bit = 0; bit < keysym::kBitCount; ++bit) {
    if ((heldBits & (1U << bit)) == 0) shiftDown_[static_cast<std::size_t>(bit)] = 0;
  }
}

bool ConsoleKeyTranslator::HoldsModifierKey(int code) const {
  const Held* held =
      code >= 0 && code < kTrackedKeycodes ? &held_[static_cast<std::size_t>(code)] : nullptr;
  return held != nullptr && held->shiftBit >= 0;
}

bool ConsoleKeyTranslator::KeyDown(int code) const {
  return held_[static_cast<std::size_t>(code)].down;
}

ConsoleKeyTranslator::Held* ConsoleKeyTranslator::HeldOf(int code) {
  if (code < 0 || code >= kTrackedKeycodes) return nullptr;
  return &held_[static_cast<std::size_t>(code)];
}

int ConsoleKeyTranslator::Table() const {
  int table = 0;
  for (int bit = 0; bit < keysym::kBitCount; ++bit) {
    if (BitHeld(bit)) table |= 1 << bit;
  }
  return table ^ lockBits_;
}

std::uint8_t ConsoleKeyTranslator::PcModifiers() const {
  using keysym::kAltBit, keysym::kAltGrBit, keysym::kCtrlBit, keysym::kShiftBit;
  // The keymap's other modifiers (ShiftL, CtrlL and the like) switch its tables only: Debian's
  // Greek keymap makes CtrlL the key to its Greek letters.
  const bool shift =
      BitHeld(kShiftBit) || KeyDown(keycode::kLeftShift) || KeyDown(keycode::kRightShift);
  const bool ctrl = BitHeld(kCtrlBit) || KeyDown(kLeftCtrl) || KeyDown(keycode::kRightCtrl);
  // The PC's right Alt is Alt to the keyboard service, also where the keymap makes it AltGr.
  const bool alt =
      BitHeld(kAltBit) || BitHeld(kAltGrBit) || KeyDown(kLeftAlt) || KeyDown(keycode::kRightAlt);
  return static_cast<std::uint8_t>((shift ? modifier::kShift : 0) | (ctrl ? modifier::kCtrl : 0) |
                                   (alt ? modifier::kAlt : 0));
}

Keysym ConsoleKeyTranslator::Lookup(int code) const {
  if (!keymap_.HasTable(0)) return FallbackKeysym(code).value_or(Keysym{});
  const Keysym sym = keymap_.Entry(Table(), code).value_or(Keysym{});
  // A modifier key stays one in shift states whose table leaves it out.
  if (sym.type != keysym::kShift) {
    const auto plain = keymap_.Entry(0, code);
    if (plain && plain->type == keysym::kShift && IsSpecial(sym, keysym::kHole)) return *plain;
  }
  return sym;
}

ConsoleKeyEffects ConsoleKeyTranslator::Translate(KeycodeEvent event, std::vector<KeyEvent>& out) {
  ConsoleKeyEffects effects;
  if (event.release) {
    Release(event.keycode, out);
    return effects;
  }
  Held* held = HeldOf(event.keycode);
  const bool repeat = held != nullptr && held->down;
  if (held != nullptr) held->down = true;
  const Keysym sym = Lookup(event.keycode);
  if (!repeat) {
    TrackShift(event.keycode, sym);
    effects.locksChanged = ToggleLock(event.keycode, sym);
  }
  Press(event.keycode, sym, effects, out);
  return effects;
}

void ConsoleKeyTranslator::TrackShift(int code, const Keysym& sym) {
  if (sym.value >= keysym::kBitCount) return;
  if (sym.type == keysym::kShift) {
    ++shiftDown_[sym.value];
    if (Held* held = HeldOf(code)) held->shiftBit = sym.value;
  } else if (sym.type == keysym::kLock) {
    lockBits_ = static_cast<std::uint8_t>(lockBits_ ^ (1U << sym.value));
  }
}

bool ConsoleKeyTranslator::ToggleLock(int code, const Keysym& sym) {
  // Which lock a key is comes from the keymap's plain table: in other shift states the keymap may
  // give the key other duties (Show_State with Ctrl), the PC toggles the lock all the same.
  Keysym plain = sym;
  if (keymap_.HasTable(0)) {
    plain = keymap_.Entry(0, code).value_or(Keysym{});
  }
  const bool ctrl = (PcModifiers() & modifier::kCtrl) != 0;
  if (plain.type != keysym::kSpecial) return false;
  switch (plain.value) {
    case keysym::kCapsLock:
      locks_.caps = !locks_.caps;
      return true;
    case keysym::kCapsOn:
      locks_.caps = true;
      return true;
    case keysym::kNumLock:
    case keysym::kBareNumLock:
      if (ctrl) return false;  // the pause
      locks_.num = !locks_.num;
      return true;
    case keysym::kScrollLock:
      if (ctrl) return false;  // the break key
      locks_.scroll = !locks_.scroll;
      return true;
    default:
      return false;
  }
}

void ConsoleKeyTranslator::Press(int code, const Keysym& sym, ConsoleKeyEffects& effects,
                                 std::vector<KeyEvent>& out) {
  const std::uint8_t modifiers = PcModifiers();
  if (code == keycode::kPause) {
    AppendPauseKey(out, modifiers);
    return;
  }
  if (code == keycode::kPrintScreen) {
    AppendPrintScreen(code, out);
    return;
  }
  const auto key = PcKeyOfKeycode(code);
  if (!key) return;
  if (Held* held = HeldOf(code)) held->fakeShift = false;
  if (sym.type == keysym::kConsole) {
    effects.consoleSwitch = ConsoleSwitch{ConsoleSwitch::Kind::To, sym.value + 1};
  } else if (IsSpecial(sym, keysym::kPreviousConsole)) {
    effects.consoleSwitch = ConsoleSwitch{ConsoleSwitch::Kind::Previous, 0};
  } else if (IsSpecial(sym, keysym::kNextConsole)) {
    effects.consoleSwitch = ConsoleSwitch{ConsoleSwitch::Kind::Next, 0};
  }
  if (effects.consoleSwitch || IsSpecial(sym, keysym::kCompose)) {
    composeNext_ = IsSpecial(sym, keysym::kCompose);
    out.push_back(Bare(*key, modifiers));
    return;
  }
  // A key the keymap leaves empty (VoidSymbol) types nothing; the PC's Alt codes, which no
  // keymap names, stay.
  if (ownKeymap_ && IsSpecial(sym, keysym::kHole) && (modifiers & modifier::kAlt) == 0) {
    out.push_back(Bare(*key, modifiers));
    return;
  }
  if (sym.type == keysym::kDead || sym.type == keysym::kDead2) {
    const char32_t dead = sym.type == keysym::kDead2               ? sym.value
                          : sym.value < std::size(kDeadCharacters) ? kDeadCharacters[sym.value]
                                                                   : U'\0';
    if (dead != 0) diacritic_ = diacritic_ ? WithDiacritic(dead, out) : dead;
    out.push_back(Bare(*key, modifiers));
    return;
  }
  std::uint8_t keyModifiers = modifiers;
  if (IsNumLockPadKey(code)) {
    // The keypad gives its cursor keys (the Shift row) when Shift and Num Lock agree.
    keyModifiers = static_cast<std::uint8_t>(DigitsOnPad(code) ? (modifiers & ~modifier::kShift)
                                                               : (modifiers | modifier::kShift));
  }
  KeyEvent event = PressOf(*key, keyModifiers);
  event.shift = (modifiers & modifier::kShift) != 0;
  if (IsSpecial(sym, keysym::kEnter) && diacritic_) {
    AppendCharacter(out, *std::exchange(diacritic_, std::nullopt));
  }
  TakeCharacter(event, Character(code, sym), out);
  out.push_back(event);
}

void ConsoleKeyTranslator::AppendPrintScreen(int code, std::vector<KeyEvent>& out) {
  const std::uint8_t modifiers = PcModifiers();
  Held* held = HeldOf(code);
  if ((modifiers & modifier::kAlt) != 0) {
    out.push_back(PressOf(kSysRq, modifiers));
    return;
  }
  const bool fakeShift = (modifiers & (modifier::kShift | modifier::kCtrl)) == 0;
  if (held != nullptr) held->fakeShift = fakeShift;
  if (fakeShift) out.push_back(Bare(kFakeShift, modifiers));
  out.push_back(PressOf(keys::kPrintScreen, modifiers));
}

void ConsoleKeyTranslator::Release(int code, std::vector<KeyEvent>& out) {
  Held* held = HeldOf(code);
  Held was = held != nullptr ? std::exchange(*held, Held{}) : Held{};
  if (was.shiftBit >= 0) {
    std::uint8_t& count = shiftDown_[static_cast<std::size_t>(was.shiftBit)];
    if (count > 0) --count;
  }
  if (code == keycode::kPause) return;  // the Pause key sent its break codes with its make
  auto key = PcKeyOfKeycode(code);
  if (!key) return;
  const std::uint8_t modifiers = PcModifiers();
  if (code == keycode::kPrintScreen && (modifiers & modifier::kAlt) != 0) key = kSysRq;
  KeyEvent event = Bare(*key, modifiers);
  event.release = true;
  out.push_back(event);
  if (was.fakeShift) {
    KeyEvent shift = Bare(kFakeShift, modifiers);
    shift.release = true;
    out.push_back(shift);
  }
}

std::optional<char32_t> ConsoleKeyTranslator::Character(int code, const Keysym& sym) const {
  switch (sym.type) {
    case keysym::kLatin:
      return sym.value;
    case keysym::kUnicode:
      return sym.codePoint;
    case keysym::kLetter: {
      if (!locks_.caps) return sym.value;
      // Caps Lock gives the letter of the other Shift state.
      const auto other = keymap_.Entry(Table() ^ (1 << keysym::kShiftBit), code);
      if (!other) return sym.value;
      if (other->type == keysym::kUnicode) return other->codePoint;
      if (other->type == keysym::kLatin || other->type == keysym::kLetter) return other->value;
      return sym.value;
    }
    case keysym::kPad:
      return PadCharacter(code, sym.value);
    default:
      return std::nullopt;
  }
}

// The keypad keys that Num Lock switches give their digit, comma or dot when Shift and Num Lock
// differ (the PC's rule), else the cursor key of the PC key table; the others their character.
std::optional<char32_t> ConsoleKeyTranslator::PadCharacter(int code, std::uint8_t value) const {
  if (value >= std::size(kPadCharacters) - 1 || value == keysym::kPadEnter) return std::nullopt;
  const bool numbered = value <= 9 || value == keysym::kPadComma || value == keysym::kPadDot;
  if (numbered && !DigitsOnPad(code)) return std::nullopt;
  return kPadCharacters[value];
}

bool ConsoleKeyTranslator::DigitsOnPad(int code) const {
  if (!IsNumLockPadKey(code)) return locks_.num;
  const bool shift = (PcModifiers() & modifier::kShift) != 0;
  return shift != locks_.num;
}

void ConsoleKeyTranslator::TakeCharacter(KeyEvent& event, std::optional<char32_t> character,
                                         std::vector<KeyEvent>& out) {
  // With Alt the key gives the PC's Alt code, whatever the layout types.
  if (!character || BitHeld(keysym::kAltBit)) return;
  char32_t c = *character;
  const bool ctrl = (PcModifiers() & modifier::kCtrl) != 0;
  const std::uint8_t keyScan = event.givesKey ? event.key.scan : event.scan;
  // As in the console, a pending accent meets every character, Esc and Delete included: it is
  // typed first unless the two compose.
  if (diacritic_ && !composeNext_) c = WithDiacritic(c, out);
  if (ctrl) {
    // Ctrl with a letter of the layout gives its control code; other combinations keep the PC's.
    if (c < 0x20) {
      event.givesKey = true;
      event.key = {static_cast<std::uint8_t>(c), keyScan};
    }
    return;
  }
  // Control characters (Esc, Tab, Backspace as Delete) are the PC's keys of the same name.
  if (IsControlCharacter(c)) return;
  if (composeNext_) {
    composeNext_ = false;
    diacritic_ = c;
    event.givesKey = false;
    event.key = {};
    return;
  }
  const auto byte = UnicodeToCp437(c);
  if (byte && *byte >= 0x20) {
    event.givesKey = true;
    event.key = TypedCharacterKey(*byte, keyScan);
  } else {
    event.givesKey = false;
    event.key = {};
    event.unplaceable = true;
  }
}

// The character that a pending diacritic and the next character give: the composition, or the
// diacritic alone when the character is a space or the diacritic itself; otherwise the diacritic
// is typed first and the character stays.
char32_t ConsoleKeyTranslator::WithDiacritic(char32_t c, std::vector<KeyEvent>& out) {
  const char32_t diacritic = *std::exchange(diacritic_, std::nullopt);
  for (const Composition& entry : keymap_.compositions) {
    if (entry.diacritic == diacritic && entry.base == c) return entry.result;
  }
  if (c == U' ' || c == diacritic) return diacritic;
  AppendCharacter(out, diacritic);
  return c;
}

}  // namespace renfold::host::terminal
