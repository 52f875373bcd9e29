// The prompted read: prompt, line editor on the screen, field rule, "Redo from start".
#include "console/prompt_reader.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <utility>

#include "console/console_output.h"
#include "console/error_texts.h"
#include "console/host/keyboard.h"
#include "console/program_frame.h"
#include "console/prompted_read.h"
#include "console/text_field.h"

namespace renfold::console {
namespace {

constexpr int kFunctionKeyLabelWidth = 8;
constexpr int kFunctionKeyCount = 10;

std::string CopyValue(std::string_view value) {
  return std::string(value);
}

}  // namespace

PromptReader::PromptReader(PromptedRead& read, StoreValue store)
    : read_(read),
      output_(read.Output()),
      store_(store ? std::move(store) : StoreValue(CopyValue)) {}

std::string PromptReader::PromptLine(std::string_view prompt) {
  for (;;) {
    output_.PutText(prompt);
    output_.PutText("? ");
    const std::string line = ReadReplyLine();
    EndReplyRow(line);
    if (const auto field = FindTextField(line)) {
      try {
        return store_(*field);
      } catch (const std::bad_alloc&) {
        output_.NewLine();
        output_.PutText(ErrorText(error::kOutOfStringSpace));
      }
    }
    output_.NewLine();
    output_.PutText("Redo from start");
    output_.NewLine();
  }
}

// The line end after the reply. A redirected standard output and the printer copy receive the
// reply only now, in one piece, with the line end.
void PromptReader::EndReplyRow(std::string_view line) {
  if (output_.State().stdoutRedirected) {
    output_.PutText(line);
    output_.NewLine();
    if (!read_.Frame().stdinRedirected) output_.ScreenLineEnd();
    return;
  }
  if (output_.State().printerEcho) {
    for (char c : line) output_.EchoToPrinter(static_cast<std::uint8_t>(c));
  }
  output_.NewLine();
}

std::string PromptReader::ReadReplyLine() {
  editor_ = LineEditor{};
  const bool fromStdin = read_.Frame().stdinRedirected;
  onScreen_ = !(fromStdin && output_.State().stdoutRedirected);
  if (onScreen_) BeginLine();
  for (;;) {
    const host::PcKey key = fromStdin ? NextStdinKey() : NextKeyboardKey();
    const KeyResult result = editor_.HandleKey(key);
    Show(result.edit);
    switch (result.outcome) {
      case KeyOutcome::Editing:
        break;
      case KeyOutcome::ToggleFunctionKeys:
        ToggleFunctionKeyLine();
        break;
      case KeyOutcome::EndLine:
        if (onScreen_) PlaceCursorAt(editor_.Line().size());
        return editor_.Line();
      case KeyOutcome::Break:
        // The break message is to follow the text typed so far.
        if (onScreen_) PlaceCursorAt(editor_.Line().size());
        read_.OnBreak();
    }
  }
}

void PromptReader::BeginLine() {
  output_.PrepareScreen();
  const ConsoleState& state = output_.State();
  // A prompt that filled its row exactly: the reply starts on the next one.
  if (state.cursorColumn > state.screenWidth) output_.ScreenLineEnd();
  startRow_ = state.cursorRow;
  startColumn_ = state.cursorColumn;
  scrollBase_ = output_.ScrollCount();
  output_.PlaceVisibleCursor();
}

// A redirected standard input is read only once the screen shows everything before the reply.
host::PcKey PromptReader::NextStdinKey() {
  if (onScreen_) output_.FlushOutput();
  return read_.ReadStdinKey();
}

host::PcKey PromptReader::NextKeyboardKey() {
  host::Keyboard& keyboard = read_.Keys();
  host::Video& video = read_.Display();
  // Typed characters collect while more keys are waiting; they are placed and shown before the
  // read waits.
  if (!keyboard.KeyWaiting()) Show(editor_.PlacePending());
  bool cursorShown = false;
  for (;;) {
    read_.PollKeyboard();
    if (keyboard.KeyWaiting()) break;
    if (!cursorShown) {
      video.ShowCursor(editor_.InsertMode() ? host::CursorShape::HalfBlock
                                            : host::CursorShape::Underline);
      cursorShown = true;
    }
    output_.FlushOutput();
    keyboard.WaitForInput();
  }
  if (cursorShown) video.HideCursor();
  return keyboard.ReadKey();
}

void PromptReader::Show(const Edit& edit) {
  for (int i = 0; i < edit.beeps; ++i) read_.Display().Beep();
  if (!onScreen_) return;
  if (edit.TextChanged()) Redraw(edit.from, edit.oldLength);
  PlaceCursorAt(editor_.Cursor());
}

// Writes the line again from `from` to its end, and blanks over the cells that a shorter line
// left over; the writes wrap over rows and scroll the window at its bottom. An edit never starts
// behind the cursor shown before it, so its first cell is on the screen.
void PromptReader::Redraw(std::size_t from, std::size_t oldLength) {
  const std::string& line = editor_.Line();
  const ConsoleState& state = output_.State();
  const host::CellPos at = PositionOf(from);
  if (state.cursorRow != at.row || state.cursorColumn != at.column) {
    output_.MoveTo(at.row, at.column);
  }
  const std::size_t end = std::max(line.size(), oldLength);
  for (std::size_t index = from; index < end; ++index) {
    output_.ScreenChar(index < line.size() ? static_cast<std::uint8_t>(line[index]) : ' ');
  }
}

// Puts the output position and the cursor at a character of the line; a position below the
// window's bottom row (the end of a line that fills that row) scrolls the window first.
void PromptReader::PlaceCursorAt(std::size_t index) {
  const ConsoleState& state = output_.State();
  host::CellPos at = PositionOf(index);
  while (at.row > state.windowBottom) {
    output_.ScrollWindow();
    at = PositionOf(index);
  }
  if (state.cursorRow != at.row || state.cursorColumn != at.column) {
    output_.MoveTo(at.row, at.column);
  }
}

host::CellPos PromptReader::PositionOf(std::size_t index) const {
  const int width = output_.State().screenWidth;
  const int scrolled = static_cast<int>(output_.ScrollCount() - scrollBase_);
  const int cell = startColumn_ - 1 + static_cast<int>(index);
  return {startRow_ - scrolled + cell / width, cell % width + 1};
}

// The function-key line on the screen's last row: the labels 1 to 10, each eight columns wide
// with its separating blank (five of them on a 40-column screen), or blanks when switched off.
void PromptReader::ToggleFunctionKeyLine() {
  const bool shown = read_.ToggleFunctionKeyLine();
  if (!onScreen_) return;
  const ConsoleState& state = output_.State();
  std::string row(state.screenWidth, ' ');
  if (shown) {
    const int labels = std::min(kFunctionKeyCount, state.screenWidth / kFunctionKeyLabelWidth);
    for (int key = 1; key <= labels; ++key) {
      const std::string number = std::to_string(key);
      row.replace(static_cast<std::size_t>(key - 1) * kFunctionKeyLabelWidth, number.size(),
                  number);
    }
  }
  read_.Display().WriteCells({state.screenRows, 1}, row, state.attribute);
}

}  // namespace renfold::console
