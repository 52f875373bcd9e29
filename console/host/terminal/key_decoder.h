#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/host/high_byte_characters.h"
#include "console/host/pc_key.h"
#include "console/host/terminal/key_event_report.h"
#include "console/host/utf8.h"
#include "console/host/video.h"

namespace renfold::host::terminal {

// Turns the bytes a terminal sends for its keys into PC key events. Most terminals report presses
// only; terminals that report key events in full (CSI code ; mods:event ; text u, and the letter
// and '~' forms with an event type) also give releases and the modifier keys themselves. Bytes
// may come one at a time or in chunks of any size: the result is the same.
//
// An ESC may be a key of its own or the start of a sequence (a cursor key, Alt with a key). While
// a sequence is incomplete EscapePending() is true; when nothing more arrives within
// kEscapeTimeout the caller calls ResolvePending(), which delivers what the bytes so far mean on
// their own (a lone ESC is the Esc key).
class KeyDecoder {
 public:
  static constexpr std::chrono::milliseconds kEscapeTimeout{30};

  void Feed(std::string_view bytes);
  void Feed(std::uint8_t byte);

  bool EscapePending() const;
  void ResolvePending();

  // The key events (presses and releases) decoded so far, oldest first; the decoder forgets them.
  std::vector<KeyEvent> TakeEvents();

  // While a cursor-position query is outstanding, the answer CSI row;col R is taken as such
  // instead of as a key (the same form is a modified F3 on xterm).
  void ExpectCursorReport();
  void CancelCursorReport() { reportExpected_ = false; }
  bool CursorReportExpected() const { return reportExpected_; }
  // The answer, row and column counted from 1; once.
  std::optional<CellPos> TakeCursorReport();

  // The terminal's answer to the keyboard-flags query (CSI ? flags u), once; no key sends it.
  std::optional<int> TakeKeyboardFlags() { return std::exchange(keyboardFlags_, {}); }
  // A cursor-colour query (OSC 12 ; ?) is outstanding: its answer (OSC 12 ; colour, ended by ST
  // or BEL) is taken whenever it comes, until it has come or the query is cancelled.
  void ExpectCursorColourAnswer() { colourAnswerExpected_ = true; }
  void CancelCursorColourAnswer() { colourAnswerExpected_ = false; }
  // The colour answered, fit to be sent back (see AnsweredCursorColour); once.
  std::optional<std::string> TakeCursorColourAnswer() { return std::exchange(colourAnswer_, {}); }
  // The terminal has answered the primary device attributes query (CSI ? ... c); once per
  // answer.
  bool TakeAttributesAnswer() {
    if (attributesAnswers_ == 0) return false;
    --attributesAnswers_;
    return true;
  }
  // The terminal reports key events in full from now on: a bare CSI P is then F1, not the Del
  // of terminals whose keypad stays in normal mode.
  void SetFullKeyReports(bool on) { fullKeyReports_ = on; }
  // The terminal is the Linux console sending the bytes of its keys: its CSI P is the Pause key
  // (not the Del of terminals whose keypad stays in normal mode). Its Print Screen sends the byte
  // 1Ch, which is Ctrl-\ there as everywhere: the byte cannot tell the two apart, and Ctrl-\ is a
  // key of the line editor.
  void SetLinuxConsole(bool on) { linuxConsole_ = on; }
  // The terminal's cursor keys are in their normal mode (CSI A to CSI D): SS3 A to SS3 D are then
  // Ctrl with the arrows, as PuTTY sends them.
  void SetNormalCursorKeys(bool on) { normalCursorKeys_ = on; }
  // The terminal types in a single-byte character set, not UTF-8: a byte beyond ASCII is the
  // character the table gives it (dropped where there is none, or code page 437 lacks it).
  void SetHighByteCharacters(const HighByteCharacters& characters) { highBytes_ = characters; }

 private:
  enum class State : std::uint8_t {
    Ground,
    Escape,        // after ESC
    Csi,           // after ESC [
    LinuxConsole,  // after ESC [ [ (the Linux console's F1-F5)
    Ss3,           // after ESC O
    Utf8,          // inside a multi-byte UTF-8 character
    // After ESC ], ESC P, ESC _ or ESC ^: a string (OSC, DCS, APC, PM) that only terminals send,
    // read to its end and never typed. With nothing after the introducer it is Alt with that key.
    String,
    StringEscape,  // after an ESC inside the string: ST when a backslash follows
  };
  static constexpr std::size_t kMaxOscLength = 64;
  static constexpr std::size_t kMaxParams = 4;
  static constexpr std::size_t kMaxSubParams = 6;  // after the first value of a parameter

  void Ground(std::uint8_t byte);
  void AfterEscape(std::uint8_t byte);
  void InSequence(std::uint8_t byte);
  void InUtf8(std::uint8_t byte);
  void StartString(std::uint8_t introducer);
  void InString(std::uint8_t byte);
  void AfterStringEscape(std::uint8_t byte);
  void FinishString();
  void StartSequence(State state);
  void AddDigit(std::uint8_t digit);
  void NextParam();
  void NextSubParam();
  bool OnlyEventTypeSubParam() const;
  void FinishCsi(std::uint8_t final, bool alt);
  void FinishNumberedKey(bool alt);
  void TakeAnswer(std::uint8_t final);
  void FinishSequence(std::uint8_t final);
  bool TakeReport(std::uint8_t final);
  void AbandonSequence();
  void EmitTyped(std::uint8_t ascii, std::uint8_t modifiers);
  void EmitCharacter(char32_t codePoint);
  void EmitPrefixEsc();

  State state_ = State::Ground;
  // An ESC came before the ESC that started the current sequence: Alt with that sequence's key,
  // or, when no sequence follows, an Esc key of its own.
  bool escPrefix_ = false;
  // The sequence being read: its numeric parameters (an empty one is 0), whether any byte
  // followed the introducer, and whether it holds something no key sends (private markers,
  // intermediates, too many parameters).
  std::array<int, kMaxParams> params_{};
  std::size_t paramCount_ = 0;
  // The values after a colon in each parameter (CSI 97;5:3u: the event type 3 of parameter 2).
  std::array<std::array<int, kMaxSubParams>, kMaxParams> subParams_{};
  std::array<std::size_t, kMaxParams> subCounts_{};
  bool answerMarker_ = false;  // CSI ? ...: what terminals answer, never a key
  bool bodyStarted_ = false;
  bool foreign_ = false;
  Utf8Decoder utf8_;  // the character beyond ASCII being read

  bool reportExpected_ = false;
  std::optional<CellPos> report_;
  std::optional<int> keyboardFlags_;
  bool colourAnswerExpected_ = false;
  std::uint8_t introducer_ = 0;  // the byte after the ESC that started the string being read
  bool stringBody_ = false;      // a byte has followed the introducer
  std::string osc_;              // the start of the string being read, for the colour answer
  bool oscTooLong_ = false;
  std::optional<std::string> colourAnswer_;
  int attributesAnswers_ = 0;  // not yet taken
  bool fullKeyReports_ = false;
  bool linuxConsole_ = false;
  bool normalCursorKeys_ = false;
  std::optional<HighByteCharacters> highBytes_;
  UnreportedBreak unreportedBreak_;
  std::vector<KeyEvent> events_;
};

}  // namespace renfold::host::terminal
