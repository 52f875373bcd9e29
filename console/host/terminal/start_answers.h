#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/host/terminal/key_decoder.h"
#include "console/host/video.h"

namespace renfold::host::terminal {

// The start's questions to the terminal and their answers, which are taken whenever they come:
// the program does not wait for them, except for the position when the first drawing needs it.
// Asked in one write: where the terminal's cursor stands (CSI 6n), its keyboard flags (CSI ? u,
// answered only by a terminal that reports key events in full), when wanted its cursor colour
// (OSC 12 ; ?), and its primary device attributes (CSI c). A terminal answers in the order
// asked, so once the attributes have come no earlier answer will: a terminal that answers the
// attributes but not the position is known to have none. Or only the keyboard flags, for a run
// that draws nothing on the terminal. Every answer is recognised by the decoder whenever it
// comes and is never typed; this part keeps what they said.
class StartAnswers {
 public:
  // The primary device attributes query, which every terminal answers after what it was asked
  // before: also the keyboard's marker at the end.
  static constexpr std::string_view kAttributesQuery = "\x1b[c";

  // The queries, to be written in one piece; the decoder is told which answers to take.
  std::string Ask(KeyDecoder& decoder, bool cursorColour);
  std::string AskKeyboardFlagsAlone();

  // Takes what the decoder has recognised since the last look (after every feed); the keyboard
  // flags answer is looked for by the keyboard itself (TakeKeyboardFlags), which says so here.
  void Note(KeyDecoder& decoder);
  void NoteKeyboardFlags() { flagsAnswered_ = true; }

  // The position has come, or is known not to come, or is no longer waited for.
  bool PositionSettled() const { return !asked_ || position_ || attributesAnswered_ || givenUp_; }
  // The first drawing goes ahead without it: a later answer is still taken, never typed, and
  // changes nothing.
  void GiveUpPosition() { givenUp_ = true; }
  // Where the terminal's cursor stood at start, row and column from 1; nothing without an answer
  // in time.
  std::optional<CellPos> Position() const { return position_; }
  // The cursor colour answered, fit to be sent back; once.
  std::optional<std::string> TakeCursorColour();
  // Asked, and nothing answered yet (or the keyboard flags asked alone and not answered): the
  // answers may still come, and unread at the end they would reach the shell as typing. A
  // terminal that has answered the position but not the attributes (Eterm) answers no more.
  bool Outstanding() const;
  // The start's attributes answer is still to come.
  bool AttributesOutstanding() const { return asked_ && !attributesAnswered_; }

 private:
  bool asked_ = false;
  bool flagsAlone_ = false;
  bool flagsAnswered_ = false;
  bool attributesAnswered_ = false;
  bool givenUp_ = false;
  bool positionAnswered_ = false;  // also after the position was given up
  std::optional<CellPos> position_;
  std::optional<std::string> colour_;
};

}  // namespace renfold::host::terminal
