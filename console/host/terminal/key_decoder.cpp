#include "console/host/terminal/key_decoder.h"

#include <algorithm>
#include <span>
#include <utility>

#include "console/host/terminal/cursor_colour.h"
#include "console/host/terminal/key_event_report.h"
#include "console/host/terminal/pc_key_table.h"

namespace renfold::host::terminal {
namespace {

using modifier::kAlt;
using modifier::kCtrl;
using modifier::kShift;

constexpr std::uint8_t kEscByte = 0x1B;
constexpr std::uint8_t kCtrlCByte = 0x03;
constexpr std::uint8_t kBelByte = 0x07;
constexpr std::uint8_t kCancelByte = 0x18;      // CAN: ends a string, dropped with it
constexpr std::uint8_t kSubstituteByte = 0x1A;  // SUB: the same
constexpr int kParamLimit = 0x110000;           // beyond Unicode: larger numbers name no key either

// The shapes of key sequences. Csi and Ss3 end in a letter and carry the xterm modifier as
// parameter (CSI 1;5D, SS3 5D); CsiNumber is CSI n ~ with the modifier as second parameter
// (CSI 15;2~), or, as rxvt sends it, in the final byte ($ Shift, ^ Ctrl, @ Ctrl+Shift).
enum class Form : std::uint8_t { Csi, CsiNumber, Ss3, LinuxConsole };

struct Sequence {
  Form form;
  int code;  // the final byte, or for CsiNumber the number
  PcKeyId key;
  std::uint8_t modifiers = 0;  // implied by the sequence itself
};

// clang-format off
constexpr Sequence kSequences[] = {
    // Cursor keys: CSI A (normal mode), SS3 A (application mode), CSI 1;5A (with modifiers).
    {Form::Csi, 'A', keys::kUp},    {Form::Ss3, 'A', keys::kUp},
    {Form::Csi, 'B', keys::kDown},  {Form::Ss3, 'B', keys::kDown},
    {Form::Csi, 'C', keys::kRight}, {Form::Ss3, 'C', keys::kRight},
    {Form::Csi, 'D', keys::kLeft},  {Form::Ss3, 'D', keys::kLeft},
    {Form::Csi, 'H', keys::kHome},  {Form::Ss3, 'H', keys::kHome},
    {Form::Csi, 'F', keys::kEnd},   {Form::Ss3, 'F', keys::kEnd},
    // rxvt: Shift with the arrows as CSI a..d, Ctrl with them as SS3 a..d.
    {Form::Csi, 'a', keys::kUp, kShift},    {Form::Ss3, 'a', keys::kUp, kCtrl},
    {Form::Csi, 'b', keys::kDown, kShift},  {Form::Ss3, 'b', keys::kDown, kCtrl},
    {Form::Csi, 'c', keys::kRight, kShift}, {Form::Ss3, 'c', keys::kRight, kCtrl},
    {Form::Csi, 'd', keys::kLeft, kShift},  {Form::Ss3, 'd', keys::kLeft, kCtrl},
    // Shift-Tab.
    {Form::Csi, 'Z', keys::kTab, kShift},
    // xterm F1-F4: SS3 P..S, with modifiers CSI 1;2P.
    {Form::Ss3, 'P', keys::F(1)}, {Form::Csi, 'P', keys::F(1)},
    {Form::Ss3, 'Q', keys::F(2)}, {Form::Csi, 'Q', keys::F(2)},
    {Form::Ss3, 'R', keys::F(3)}, {Form::Csi, 'R', keys::F(3)},
    {Form::Ss3, 'S', keys::F(4)}, {Form::Csi, 'S', keys::F(4)},
    // The keypad in application mode.
    {Form::Ss3, 'j', keys::kPadStar},  {Form::Csi, 'j', keys::kPadStar},
    {Form::Ss3, 'k', keys::kPadPlus},  {Form::Csi, 'k', keys::kPadPlus},
    {Form::Ss3, 'm', keys::kPadMinus}, {Form::Csi, 'm', keys::kPadMinus},
    {Form::Ss3, 'o', keys::kPadSlash}, {Form::Csi, 'o', keys::kPadSlash},
    {Form::Ss3, 'M', keys::kPadEnter}, {Form::Csi, 'M', keys::kPadEnter},
    {Form::Ss3, 'n', keys::kPadDot},
    {Form::Ss3, 'p', keys::PadDigit(0)}, {Form::Ss3, 'q', keys::PadDigit(1)},
    {Form::Ss3, 'r', keys::PadDigit(2)}, {Form::Ss3, 's', keys::PadDigit(3)},
    {Form::Ss3, 't', keys::PadDigit(4)}, {Form::Ss3, 'u', keys::PadDigit(5)},
    {Form::Ss3, 'v', keys::PadDigit(6)}, {Form::Ss3, 'w', keys::PadDigit(7)},
    {Form::Ss3, 'x', keys::PadDigit(8)}, {Form::Ss3, 'y', keys::PadDigit(9)},
    // The editing block: CSI 1~..6~ (VT220, Linux console), 7~ and 8~ for Home and End (rxvt).
    {Form::CsiNumber, 1, keys::kHome}, {Form::CsiNumber, 2, keys::kIns},
    {Form::CsiNumber, 3, keys::kDel},  {Form::CsiNumber, 4, keys::kEnd},
    {Form::CsiNumber, 5, keys::kPgUp}, {Form::CsiNumber, 6, keys::kPgDn},
    {Form::CsiNumber, 7, keys::kHome}, {Form::CsiNumber, 8, keys::kEnd},
    // Function keys: CSI 11~..14~ F1-F4 (VT220, rxvt), 15~ F5, 17~..21~ F6-F10, 23~ 24~ F11 F12.
    {Form::CsiNumber, 11, keys::F(1)}, {Form::CsiNumber, 12, keys::F(2)},
    {Form::CsiNumber, 13, keys::F(3)}, {Form::CsiNumber, 14, keys::F(4)},
    {Form::CsiNumber, 15, keys::F(5)}, {Form::CsiNumber, 17, keys::F(6)},
    {Form::CsiNumber, 18, keys::F(7)}, {Form::CsiNumber, 19, keys::F(8)},
    {Form::CsiNumber, 20, keys::F(9)}, {Form::CsiNumber, 21, keys::F(10)},
    {Form::CsiNumber, 23, keys::kF11}, {Form::CsiNumber, 24, keys::kF12},
    // rxvt and the Linux console: Shift-F1 and Shift-F2 are F11 and F12; Shift-F3..F10 are
    // CSI 25~ 26~ 28~ 29~ 31~..34~.
    {Form::CsiNumber, 25, keys::F(3), kShift},  {Form::CsiNumber, 26, keys::F(4), kShift},
    {Form::CsiNumber, 28, keys::F(5), kShift},  {Form::CsiNumber, 29, keys::F(6), kShift},
    {Form::CsiNumber, 31, keys::F(7), kShift},  {Form::CsiNumber, 32, keys::F(8), kShift},
    {Form::CsiNumber, 33, keys::F(9), kShift},  {Form::CsiNumber, 34, keys::F(10), kShift},
    // The Linux console's F1-F5: CSI [A..[E.
    {Form::LinuxConsole, 'A', keys::F(1)}, {Form::LinuxConsole, 'B', keys::F(2)},
    {Form::LinuxConsole, 'C', keys::F(3)}, {Form::LinuxConsole, 'D', keys::F(4)},
    {Form::LinuxConsole, 'E', keys::F(5)},
};
// clang-format on

// Terminals that keep the keypad in normal mode (st) send the editing keys as the screen
// commands they would stand for: CSI 4h (insert mode) for Ins, CSI P (delete character) for Del,
// CSI J (erase below) for Ctrl-End. Bare or with the one number given here; no modifiers.
struct EditingSequence {
  std::uint8_t final;
  int number;  // 0: no parameter
  PcKeyId key;
  std::uint8_t modifiers = 0;
};

// clang-format off
constexpr EditingSequence kEditingSequences[] = {
    {'h', 4, keys::kIns},         {'l', 4, keys::kIns, kShift}, {'L', 0, keys::kIns, kCtrl},
    {'P', 0, keys::kDel},         {'K', 2, keys::kDel, kShift}, {'M', 0, keys::kDel, kCtrl},
    {'J', 0, keys::kEnd, kCtrl},  {'K', 0, keys::kEnd, kShift}, {'J', 2, keys::kHome, kShift},
};
// clang-format on

// The shift state that the xterm modifier parameter stands for: 1 + the sum of Shift 1, Alt 2,
// Ctrl 4 and Meta 8 (taken as Alt).
std::uint8_t XtermModifiers(int parameter) {
  if (parameter <= 1) return 0;
  const int bits = parameter - 1;
  return static_cast<std::uint8_t>((bits & 7) | ((bits & 8) != 0 ? kAlt : 0));
}

// rxvt's final bytes of CSI n ~ and what they add.
std::optional<std::uint8_t> NumberSuffix(std::uint8_t final) {
  switch (final) {
    case '~':
      return 0;
    case '$':
      return kShift;
    case '^':
      return kCtrl;
    case '@':
      return static_cast<std::uint8_t>(kCtrl | kShift);
    default:
      return std::nullopt;
  }
}

struct Decoded {
  PcKeyId key;
  std::uint8_t modifiers;
};

using ModifierParameter = std::uint8_t (*)(int parameter);

std::optional<Decoded> EditingKey(std::uint8_t final, const int* params, std::size_t count) {
  if (count > 1) return std::nullopt;
  const int number = count == 0 ? 0 : params[0];
  for (const EditingSequence& sequence : kEditingSequences) {
    if (sequence.final == final && sequence.number == number) {
      return Decoded{sequence.key, sequence.modifiers};
    }
  }
  return std::nullopt;
}

std::optional<Decoded> Lookup(Form form, int code, std::optional<std::uint8_t> modifiers) {
  if (!modifiers) return std::nullopt;
  for (const Sequence& sequence : kSequences) {
    if (sequence.form == form && sequence.code == code) {
      return Decoded{sequence.key, static_cast<std::uint8_t>(sequence.modifiers | *modifiers)};
    }
  }
  return std::nullopt;
}

// The modifier of a letter-final sequence: none, or 1;m (SS3 also takes m alone).
std::optional<std::uint8_t> LetterModifiers(const int* params, std::size_t count, bool bareOk,
                                            ModifierParameter modifiers = XtermModifiers) {
  if (count == 0) return 0;
  if (count == 1 && params[0] <= 1) return 0;
  if (count == 1 && bareOk) return modifiers(params[0]);
  if (count == 2 && params[0] <= 1) return modifiers(params[1]);
  return std::nullopt;
}

std::optional<std::uint8_t> NumberModifiers(std::uint8_t final, const int* params,
                                            std::size_t count,
                                            ModifierParameter modifiers = XtermModifiers) {
  const auto suffix = NumberSuffix(final);
  if (!suffix || count == 0 || params[0] < 1) return std::nullopt;
  if (count == 1) return suffix;
  if (count == 2 && final == '~') return modifiers(params[1]);
  return std::nullopt;
}

bool IsFinal(std::uint8_t byte) {
  return byte >= 0x40 && byte <= 0x7E;
}
bool IsDigit(std::uint8_t byte) {
  return byte >= '0' && byte <= '9';
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes) {
  for (char c : bytes) Feed(static_cast<std::uint8_t>(c));
}

void KeyDecoder::Feed(std::uint8_t byte) {
  switch (state_) {
    case State::Ground:
      Ground(byte);
      break;
    case State::Escape:
      AfterEscape(byte);
      break;
    case State::Csi:
    case State::LinuxConsole:
    case State::Ss3:
      InSequence(byte);
      break;
    case State::Utf8:
      InUtf8(byte);
      break;
    case State::String:
      InString(byte);
      break;
    case State::StringEscape:
      AfterStringEscape(byte);
      break;
  }
}

bool KeyDecoder::EscapePending() const {
  return state_ != State::Ground && state_ != State::Utf8;
}

void KeyDecoder::ResolvePending() {
  switch (state_) {
    case State::Escape:
      EmitPrefixEsc();
      EmitTyped(kEscByte, 0);
      break;
    case State::Csi:
    case State::Ss3:
      // ESC [ and ESC O with nothing after them are Alt-[ and Alt-O; a longer incomplete
      // sequence means nothing and is dropped.
      if (!bodyStarted_) {
        EmitPrefixEsc();
        EmitTyped(state_ == State::Csi ? '[' : 'O', kAlt);
      }
      break;
    case State::String:
      // A string cut short is dropped; an introducer alone was Alt with its key.
      if (!stringBody_) EmitTyped(introducer_, kAlt);
      break;
    case State::StringEscape:
      EmitTyped(kEscByte, 0);  // the string is dropped; the ESC that came last stands for itself
      break;
    case State::LinuxConsole:
      break;
    case State::Ground:
    case State::Utf8:
      return;
  }
  state_ = State::Ground;
  escPrefix_ = false;
}

std::vector<KeyEvent> KeyDecoder::TakeEvents() {
  return std::exchange(events_, {});
}

void KeyDecoder::ExpectCursorReport() {
  reportExpected_ = true;
  report_.reset();
}

std::optional<CellPos> KeyDecoder::TakeCursorReport() {
  return std::exchange(report_, {});
}

void KeyDecoder::Ground(std::uint8_t byte) {
  if (byte == kEscByte) {
    state_ = State::Escape;
  } else if (byte < 0x80) {
    EmitTyped(byte, 0);
  } else if (highBytes_) {
    if (const char32_t character = (*highBytes_)[byte - 0x80]; character != 0) {
      EmitCharacter(character);
    }
  } else if (utf8_.Feed(byte).kind == Utf8Step::Kind::More) {
    state_ = State::Utf8;  // else a byte that starts no character, dropped
  }
}

void KeyDecoder::AfterEscape(std::uint8_t byte) {
  if (byte == '[') {
    StartSequence(State::Csi);
  } else if (byte == 'O') {
    StartSequence(State::Ss3);
  } else if (byte == ']' || byte == 'P' || byte == '_' || byte == '^') {
    StartString(byte);
  } else if (byte == kEscByte) {
    // ESC ESC: Alt with a sequence that follows; the first ESC is a key of its own otherwise.
    if (escPrefix_) EmitTyped(kEscByte, 0);
    escPrefix_ = true;
  } else {
    state_ = State::Ground;
    EmitPrefixEsc();
    if (byte < 0x80 && byte != kCtrlCByte) {
      // Alt with a key, Alt+Enter, Alt+Tab and Alt+Backspace included.
      EmitTyped(byte, kAlt);
    } else {
      // Esc followed by Ctrl-C or a non-ASCII character: two keys, so that a quick Esc does not
      // turn the Ctrl-C after it, the way out, into an Alt key.
      EmitTyped(kEscByte, 0);
      Ground(byte);
    }
  }
}

void KeyDecoder::StartSequence(State state) {
  state_ = state;
  params_.fill(0);
  paramCount_ = 0;
  subCounts_.fill(0);
  answerMarker_ = false;
  bodyStarted_ = false;
  foreign_ = false;
}

void KeyDecoder::InSequence(std::uint8_t byte) {
  if (state_ == State::LinuxConsole) {
    if (IsFinal(byte)) {
      FinishSequence(byte);
    } else {
      AbandonSequence();
      Ground(byte);
    }
    return;
  }
  const bool csi = state_ == State::Csi;
  if (csi && !bodyStarted_ && byte == '[') {
    state_ = State::LinuxConsole;
    bodyStarted_ = true;
  } else if (IsDigit(byte)) {
    AddDigit(byte);
  } else if (byte == ';') {
    NextParam();
  } else if (csi && byte == ':') {
    NextSubParam();
  } else if (csi && !bodyStarted_ && byte == '?') {
    answerMarker_ = true;
    bodyStarted_ = true;
  } else if (csi && byte == '$') {
    FinishSequence(byte);  // rxvt's Shift form of CSI n ~
  } else if (csi && byte >= 0x20 && byte <= 0x3F) {
    foreign_ = true;  // private markers, sub-parameters, intermediates: no key sends these
    bodyStarted_ = true;
  } else if (IsFinal(byte)) {
    FinishSequence(byte);
  } else {
    AbandonSequence();
    Ground(byte);
  }
}

void KeyDecoder::AddDigit(std::uint8_t digit) {
  bodyStarted_ = true;
  if (paramCount_ == 0) paramCount_ = 1;
  const std::size_t index = paramCount_ - 1;
  const std::size_t subs = subCounts_[index];
  int& param = subs == 0 ? params_[index] : subParams_[index][subs - 1];
  param = std::min(param * 10 + (digit - '0'), kParamLimit);
}

void KeyDecoder::NextParam() {
  bodyStarted_ = true;
  if (paramCount_ == 0) paramCount_ = 1;
  if (paramCount_ == kMaxParams) {
    foreign_ = true;
    return;
  }
  subCounts_[paramCount_] = 0;
  params_[paramCount_++] = 0;
}

void KeyDecoder::NextSubParam() {
  bodyStarted_ = true;
  if (paramCount_ == 0) paramCount_ = 1;
  std::size_t& subs = subCounts_[paramCount_ - 1];
  if (subs == kMaxSubParams) {
    foreign_ = true;
    return;
  }
  subParams_[paramCount_ - 1][subs++] = 0;
}

// Letter and '~' forms carry at most the event type, after the modifiers.
bool KeyDecoder::OnlyEventTypeSubParam() const {
  for (std::size_t i = 0; i < kMaxParams; ++i) {
    if (subCounts_[i] > (i == 1 ? 1U : 0U)) return false;
  }
  return true;
}

void KeyDecoder::FinishSequence(std::uint8_t final) {
  const State form = state_;
  state_ = State::Ground;
  if (foreign_) {
    escPrefix_ = false;
    return;
  }
  if (form == State::Csi && (answerMarker_ || TakeReport(final))) {
    if (answerMarker_) TakeAnswer(final);
    EmitPrefixEsc();  // an Esc typed just before the answer arrived
    return;
  }
  if (form == State::Csi) {
    FinishCsi(final, std::exchange(escPrefix_, false));
    return;
  }
  std::optional<Decoded> decoded;
  switch (form) {
    case State::Ss3:
      decoded = Lookup(Form::Ss3, final, LetterModifiers(params_.data(), paramCount_, true));
      // In the cursor keys' normal mode the arrows send CSI: SS3 with an arrow is PuTTY's Ctrl.
      if (decoded && normalCursorKeys_ && paramCount_ == 0 && final >= 'A' && final <= 'D') {
        decoded->modifiers = static_cast<std::uint8_t>(decoded->modifiers | kCtrl);
      }
      break;
    case State::LinuxConsole:
      decoded = Lookup(Form::LinuxConsole, final, std::uint8_t{0});
      break;
    default:
      break;
  }
  const bool alt = std::exchange(escPrefix_, false);
  if (!decoded) return;  // unknown sequences are dropped whole
  events_.push_back(
      PressOf(decoded->key, static_cast<std::uint8_t>(decoded->modifiers | (alt ? kAlt : 0))));
}

void KeyDecoder::FinishCsi(std::uint8_t final, bool alt) {
  if (final == 'u') {
    FinishNumberedKey(alt);
    return;
  }
  if (!OnlyEventTypeSubParam()) return;
  // With an event type, or once the terminal reports key events in full, the modifiers are the
  // protocol's (Caps Lock and Num Lock bits left out); else xterm's.
  const bool fullReport = fullKeyReports_ || subCounts_[1] > 0;
  const ModifierParameter modifiers = fullReport ? ProtocolModifiers : XtermModifiers;
  if (linuxConsole_ && final == 'P' && paramCount_ == 0) {
    AppendPauseKey(events_, alt ? kAlt : 0);
    return;
  }
  std::optional<Decoded> decoded;
  if (!(fullKeyReports_ && final == 'P')) decoded = EditingKey(final, params_.data(), paramCount_);
  if (!decoded) {
    decoded = NumberSuffix(final)
                  ? Lookup(Form::CsiNumber, params_[0],
                           NumberModifiers(final, params_.data(), paramCount_, modifiers))
                  : Lookup(Form::Csi, final,
                           LetterModifiers(params_.data(), paramCount_, false, modifiers));
  }
  if (!decoded) return;  // unknown sequences are dropped whole
  KeyReport report;
  report.action = KeyActionOf(subCounts_[1] > 0 ? subParams_[1][0] : 1);
  report.modifiers = static_cast<std::uint8_t>(decoded->modifiers | (alt ? kAlt : 0));
  AppendPcKey(events_, decoded->key, report);
}

// CSI number[:shifted[:base]] ; modifiers[:event] ; text[:more text] u
void KeyDecoder::FinishNumberedKey(bool alt) {
  if (paramCount_ == 0 || paramCount_ > 3 || subCounts_[0] > 2 || subCounts_[1] > 1) return;
  KeyReport report;
  report.action = KeyActionOf(subCounts_[1] > 0 ? subParams_[1][0] : 1);
  report.modifiers = ProtocolModifiers(paramCount_ >= 2 ? params_[1] : 1);
  if (alt) report.modifiers = static_cast<std::uint8_t>(report.modifiers | kAlt);
  std::array<char32_t, 1 + kMaxSubParams> text{};
  std::size_t length = 0;
  if (paramCount_ == 3) {
    if (params_[2] > 0) text[length++] = static_cast<char32_t>(params_[2]);
    for (std::size_t i = 0; i < subCounts_[2]; ++i) {
      if (subParams_[2][i] > 0) text[length++] = static_cast<char32_t>(subParams_[2][i]);
    }
  }
  report.text = std::span<const char32_t>(text.data(), length);
  AppendNumberedKey(events_, params_[0], unreportedBreak_.Adjust(params_[0], report));
}

void KeyDecoder::TakeAnswer(std::uint8_t final) {
  for (std::size_t i = 0; i < kMaxParams; ++i) {
    if (subCounts_[i] != 0) return;
  }
  if (final == 'u' && paramCount_ <= 1) {
    keyboardFlags_ = params_[0];
  } else if (final == 'c') {
    ++attributesAnswers_;
  }
}

bool KeyDecoder::TakeReport(std::uint8_t final) {
  if (final != 'R' || !reportExpected_ || paramCount_ != 2) return false;
  if (subCounts_[0] != 0 || subCounts_[1] != 0) return false;
  if (params_[0] < 1 || params_[1] < 1) return false;
  report_ = CellPos{params_[0], params_[1]};
  reportExpected_ = false;
  return true;
}

void KeyDecoder::AbandonSequence() {
  // ESC [ or ESC O cut short by a byte that cannot continue them: Alt-[ or Alt-O. A longer
  // broken sequence is dropped.
  if (!bodyStarted_ && state_ != State::LinuxConsole) {
    EmitPrefixEsc();
    EmitTyped(state_ == State::Csi ? '[' : 'O', kAlt);
  }
  state_ = State::Ground;
  escPrefix_ = false;
}

void KeyDecoder::InUtf8(std::uint8_t byte) {
  const Utf8Step step = utf8_.Feed(byte);
  if (step.kind == Utf8Step::Kind::More) return;
  state_ = State::Ground;
  if (step.kind == Utf8Step::Kind::Character) {
    EmitCharacter(step.codePoint);
  } else if (step.kind == Utf8Step::Kind::Broken) {
    Ground(byte);  // the character broke off and is dropped; the byte is taken afresh
  }
}

void KeyDecoder::StartString(std::uint8_t introducer) {
  EmitPrefixEsc();
  state_ = State::String;
  introducer_ = introducer;
  stringBody_ = false;
  osc_.clear();
  oscTooLong_ = false;
}

void KeyDecoder::InString(std::uint8_t byte) {
  const bool control = byte < 0x20 || byte == 0x7F;
  if (control && !stringBody_) {
    // An introducer with nothing after it was Alt with its key; the control is a key as well.
    state_ = State::Ground;
    EmitTyped(introducer_, kAlt);
    Ground(byte);
  } else if (byte == kBelByte) {
    FinishString();
  } else if (byte == kEscByte) {
    state_ = State::StringEscape;
  } else if (byte == kCancelByte || byte == kSubstituteByte) {
    state_ = State::Ground;  // the string is cancelled, the byte with it
  } else if (control) {
    // No answer holds control characters: a typed key (Enter, Ctrl-C) ends the string, which is
    // dropped, and is taken afresh.
    state_ = State::Ground;
    Ground(byte);
  } else {
    stringBody_ = true;
    if (osc_.size() < kMaxOscLength) {
      osc_.push_back(static_cast<char>(byte));
    } else {
      oscTooLong_ = true;  // no colour: read to its end and dropped
    }
  }
}

void KeyDecoder::AfterStringEscape(std::uint8_t byte) {
  if (byte == '\\') {
    FinishString();
    return;
  }
  // An ESC that is not ST ends the string unfinished and starts a sequence of its own.
  state_ = State::Escape;
  AfterEscape(byte);
}

void KeyDecoder::FinishString() {
  state_ = State::Ground;
  constexpr std::string_view kCursorColour = "12;";
  const std::string_view text(osc_);
  if (introducer_ != ']' || !colourAnswerExpected_ || oscTooLong_ ||
      !text.starts_with(kCursorColour)) {
    return;
  }
  if (auto colour = AnsweredCursorColour(text.substr(kCursorColour.size()))) {
    colourAnswer_ = std::move(colour);
    colourAnswerExpected_ = false;
  }
}

void KeyDecoder::EmitTyped(std::uint8_t ascii, std::uint8_t modifiers) {
  const TypedKey typed = KeyForAscii(ascii);
  events_.push_back(PressOf(typed.key, static_cast<std::uint8_t>(typed.modifiers | modifiers)));
}

void KeyDecoder::EmitCharacter(char32_t codePoint) {
  // A character beyond ASCII arrives like one entered with Alt and the keypad.
  AppendCharacter(events_, codePoint);
}

void KeyDecoder::EmitPrefixEsc() {
  if (std::exchange(escPrefix_, false)) EmitTyped(kEscByte, 0);
}

}  // namespace renfold::host::terminal
