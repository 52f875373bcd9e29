#include "console/line_editor.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace renfold::console {
namespace {

namespace scan = host::scan;

constexpr std::uint8_t kAltF10 = scan::kAltF1 + 9;

bool IsWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool InRange(std::uint8_t value, std::uint8_t first, std::uint8_t last) {
  return value >= first && value <= last;
}

// Alt with a letter gives character 0 and the letter's scan code: the three letter rows.
bool IsAltLetter(std::uint8_t code) {
  return InRange(code, 0x10, 0x19) || InRange(code, 0x1E, 0x26) || InRange(code, 0x2C, 0x32);
}

bool IsBeepingExtendedKey(std::uint8_t code) {
  switch (code) {
    case scan::kUp:
    case scan::kDown:
    case scan::kCtrlHome:
    case scan::kCtrlPgDn:
    case scan::kPgUp:
    case scan::kPgDn:
    case scan::kCtrlPgUp:
    case scan::kTab:  // Shift-Tab
    case scan::kCtrlPrtSc:
    case scan::kTwo:  // Ctrl-2
      return true;
    default:
      break;
  }
  return InRange(code, scan::kAlt1, scan::kAltEquals) || IsAltLetter(code) ||
         InRange(code, scan::kShiftF1, kAltF10) || InRange(code, scan::kShiftF11, scan::kAltF12);
}

EditorAction ClassifyExtended(std::uint8_t code) {
  switch (code) {
    case scan::kIns:
      return EditorAction::ToggleInsert;
    case scan::kDel:
      return EditorAction::Delete;
    case scan::kLeft:
      return EditorAction::Left;
    case scan::kRight:
      return EditorAction::Right;
    case scan::kHome:
      return EditorAction::Home;
    case scan::kEnd:
      return EditorAction::End;
    case scan::kCtrlLeft:
      return EditorAction::WordLeft;
    case scan::kCtrlRight:
      return EditorAction::WordRight;
    case scan::kCtrlEnd:
      return EditorAction::DeleteToEnd;
    default:
      break;
  }
  return IsBeepingExtendedKey(code) ? EditorAction::Beep : EditorAction::None;
}

// The action of each control character 0-31 (Ctrl with a letter, Enter, Tab, Esc...); the ones
// that do nothing special are placed as characters.
constexpr std::array<EditorAction, 32> kControlActions = {
    EditorAction::Character,           // 0
    EditorAction::Character,           // 1 Ctrl-A
    EditorAction::WordLeft,            // 2 Ctrl-B
    EditorAction::Break,               // 3 Ctrl-C
    EditorAction::Character,           // 4 Ctrl-D
    EditorAction::DeleteToEnd,         // 5 Ctrl-E
    EditorAction::WordRight,           // 6 Ctrl-F
    EditorAction::Beep,                // 7 Ctrl-G
    EditorAction::Backspace,           // 8 Backspace, Ctrl-H
    EditorAction::Tab,                 // 9 Tab, Ctrl-I
    EditorAction::LineFeed,            // 10 Ctrl-J
    EditorAction::Home,                // 11 Ctrl-K
    EditorAction::Beep,                // 12 Ctrl-L
    EditorAction::EndLine,             // 13 Enter, Ctrl-M
    EditorAction::End,                 // 14 Ctrl-N
    EditorAction::Character,           // 15 Ctrl-O
    EditorAction::Character,           // 16 Ctrl-P
    EditorAction::Character,           // 17 Ctrl-Q
    EditorAction::ToggleInsert,        // 18 Ctrl-R
    EditorAction::Character,           // 19 Ctrl-S
    EditorAction::ToggleFunctionKeys,  // 20 Ctrl-T
    EditorAction::EraseLine,           // 21 Ctrl-U
    EditorAction::Character,           // 22 Ctrl-V
    EditorAction::Character,           // 23 Ctrl-W
    EditorAction::Character,           // 24 Ctrl-X
    EditorAction::Character,           // 25 Ctrl-Y
    EditorAction::Character,           // 26 Ctrl-Z
    EditorAction::EraseLine,           // 27 Esc
    EditorAction::Right,               // 28 Ctrl-backslash
    EditorAction::Left,                // 29 Ctrl-]
    EditorAction::Beep,                // 30 Ctrl-^
    EditorAction::Beep,                // 31 Ctrl-_
};

// The keys before which insert mode is switched off.
bool EndsInsertMode(EditorAction action) {
  switch (action) {
    case EditorAction::EndLine:
    case EditorAction::Left:
    case EditorAction::Right:
    case EditorAction::Home:
    case EditorAction::End:
    case EditorAction::WordLeft:
    case EditorAction::WordRight:
    case EditorAction::DeleteToEnd:
    case EditorAction::EraseLine:
    case EditorAction::LineFeed:
      return true;
    default:
      return false;
  }
}

}  // namespace

EditorAction ClassifyKey(host::PcKey key) {
  if (key.character == 0 || (key.character == 0xE0 && key.scan != 0)) {
    return ClassifyExtended(key.scan);
  }
  if (key.character >= kControlActions.size()) return EditorAction::Character;
  return kControlActions[key.character];
}

void Edit::Then(const Edit& later) {
  // The cells between this edit's old length and a length reached in between were never shown,
  // so the first old length is the one to blank up to.
  from = std::min(from, later.from);
  beeps += later.beeps;
}

KeyResult LineEditor::HandleKey(host::PcKey key) {
  const auto action = ClassifyKey(key);
  KeyResult result;
  if (action == EditorAction::Character) {
    result.edit = pending_.size() >= kGroupSize ? PlacePending() : Unchanged();
    pending_ += static_cast<char>(key.character);
    return result;
  }
  result.edit = PlacePending();
  if (EndsInsertMode(action)) insert_ = false;
  result.edit.Then(Act(action));
  switch (action) {
    case EditorAction::EndLine:
      result.outcome = KeyOutcome::EndLine;
      break;
    case EditorAction::Break:
      result.outcome = KeyOutcome::Break;
      break;
    case EditorAction::ToggleFunctionKeys:
      result.outcome = KeyOutcome::ToggleFunctionKeys;
      break;
    default:
      break;
  }
  return result;
}

Edit LineEditor::Act(EditorAction action) {
  switch (action) {
    case EditorAction::Backspace:
      return Backspace();
    case EditorAction::Delete:
      return Delete();
    case EditorAction::Tab:
      return Tab();
    case EditorAction::Left:
      return Left();
    case EditorAction::Right:
      return Right();
    case EditorAction::Home:
      return Home();
    case EditorAction::End:
      return End();
    case EditorAction::WordLeft:
      return WordLeft();
    case EditorAction::WordRight:
      return WordRight();
    case EditorAction::DeleteToEnd:
      return DeleteToEnd();
    case EditorAction::EraseLine:
      return EraseLine();
    case EditorAction::ToggleInsert:
      ToggleInsert();
      break;
    case EditorAction::Beep:
      return Edit{Edit::kUnchanged, line_.size(), 1};
    default:
      break;  // the caller acts on Enter, Ctrl-C and Ctrl-T; the rest does nothing
  }
  return Unchanged();
}

Edit LineEditor::PlacePending() {
  auto edit = Place(pending_);
  pending_.clear();
  return edit;
}

Edit LineEditor::Place(std::string_view group) {
  if (group.empty()) return Unchanged();
  const auto n = group.size();
  const bool tooLong = insert_ ? line_.size() + n > kMaxLength : cursor_ + n > kMaxLength;
  if (tooLong) return Edit{Edit::kUnchanged, line_.size(), 1};
  const auto edit = Edit{cursor_, line_.size(), 0};
  if (insert_) {
    line_.insert(cursor_, group);
  } else {
    line_.replace(cursor_, std::min(n, line_.size() - cursor_), group);
  }
  cursor_ += n;
  return edit;
}

Edit LineEditor::Backspace() {
  if (line_.empty()) return Unchanged();
  if (cursor_ > 0) --cursor_;
  const auto edit = Edit{cursor_, line_.size(), 0};
  line_.erase(cursor_, 1);
  return edit;
}

Edit LineEditor::Delete() {
  if (cursor_ == line_.size()) return Unchanged();
  const auto edit = Edit{cursor_, line_.size(), 0};
  line_.erase(cursor_, 1);
  return edit;
}

Edit LineEditor::Tab() {
  return Place(std::string(8 - cursor_ % 8, ' '));
}

Edit LineEditor::Left() {
  if (cursor_ > 0) --cursor_;
  return Unchanged();
}

Edit LineEditor::Right() {
  if (cursor_ == line_.size()) return Place(" ");
  ++cursor_;
  return Unchanged();
}

Edit LineEditor::Home() {
  cursor_ = 0;
  return Unchanged();
}

Edit LineEditor::End() {
  cursor_ = line_.size();
  return Unchanged();
}

Edit LineEditor::WordLeft() {
  while (cursor_ > 0 && !IsWordChar(line_[cursor_ - 1])) --cursor_;
  while (cursor_ > 0 && IsWordChar(line_[cursor_ - 1])) --cursor_;
  return Unchanged();
}

Edit LineEditor::WordRight() {
  while (cursor_ < line_.size() && IsWordChar(line_[cursor_])) ++cursor_;
  while (cursor_ < line_.size() && !IsWordChar(line_[cursor_])) ++cursor_;
  return Unchanged();
}

Edit LineEditor::DeleteToEnd() {
  if (cursor_ == line_.size()) return Unchanged();
  const auto edit = Edit{cursor_, line_.size(), 0};
  line_.erase(cursor_);
  return edit;
}

Edit LineEditor::EraseLine() {
  cursor_ = 0;
  if (line_.empty()) return Unchanged();
  const auto edit = Edit{0, line_.size(), 0};
  line_.clear();
  return edit;
}

}  // namespace renfold::console
