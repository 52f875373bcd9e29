#include "console/host/terminal/start_answers.h"

#include <string_view>
#include <utility>

#include "console/host/terminal/cursor_colour.h"

namespace renfold::host::terminal {
namespace {

// Cursor position, keyboard flags, (cursor colour,) primary device attributes: answered in this
// order.
constexpr std::string_view kPositionAndFlagsQueries = "\x1b[6n\x1b[?u";
constexpr std::string_view kKeyboardFlagsQuery = "\x1b[?u";

}  // namespace

std::string StartAnswers::Ask(KeyDecoder& decoder, bool cursorColour) {
  asked_ = true;
  decoder.ExpectCursorReport();
  std::string queries(kPositionAndFlagsQueries);
  if (cursorColour) {
    decoder.ExpectCursorColourAnswer();
    queries += kCursorColourQuery;
  }
  queries += kAttributesQuery;
  return queries;
}

std::string StartAnswers::AskKeyboardFlagsAlone() {
  flagsAlone_ = true;
  return std::string(kKeyboardFlagsQuery);
}

void StartAnswers::Note(KeyDecoder& decoder) {
  if (auto position = decoder.TakeCursorReport()) {
    positionAnswered_ = true;
    if (!givenUp_ && !position_) position_ = position;
  }
  if (auto colour = decoder.TakeCursorColourAnswer()) colour_ = std::move(colour);
  if (asked_ && !attributesAnswered_ && decoder.TakeAttributesAnswer()) {
    attributesAnswered_ = true;
    // Answered in order: a position that has not come before the attributes never comes, and the
    // same form is a key from now on (Ctrl-F3 on xterm).
    decoder.CancelCursorReport();
    decoder.CancelCursorColourAnswer();
  }
}

std::optional<std::string> StartAnswers::TakeCursorColour() {
  return std::exchange(colour_, {});
}

bool StartAnswers::Outstanding() const {
  if (asked_ && !attributesAnswered_ && !positionAnswered_) return true;
  return flagsAlone_ && !flagsAnswered_;
}

}  // namespace renfold::host::terminal
