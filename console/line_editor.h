#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/host/pc_key.h"

namespace renfold::console {

// What a key does at a prompt.
enum class EditorAction {
  Character,           // placed at the cursor (through the pending group)
  EndLine,             // Enter, Ctrl-M
  Backspace,           // Backspace, Ctrl-H
  Delete,              // Del
  Tab,                 // Tab, Ctrl-I
  ToggleInsert,        // Ins, Ctrl-R
  Left,                // Left, Ctrl-]
  Right,               // Right, Ctrl-backslash
  Home,                // Home, Ctrl-K
  End,                 // End, Ctrl-N
  WordLeft,            // Ctrl-Left, Ctrl-B
  WordRight,           // Ctrl-Right, Ctrl-F
  DeleteToEnd,         // Ctrl-End, Ctrl-E
  EraseLine,           // Esc, Ctrl-U
  LineFeed,            // Ctrl-J: nothing but insert mode off
  ToggleFunctionKeys,  // Ctrl-T
  Break,               // Ctrl-C
  Beep,                // keys without a meaning that sound the bell
  None,                // F1-F12 and every other key that gives no character
};

// The action of a key from the keyboard service. Character code 0, or 0xE0 with a scan code, is
// a key that gives no character and is told by its scan code.
EditorAction ClassifyKey(host::PcKey key);

// What an operation changed, so that the display can redraw from there: the characters from
// `from` to the end of the line are new (none when `from` is kUnchanged); `oldLength` is the
// length the line had before, so that cells left over by a shorter line can be blanked.
struct Edit {
  static constexpr std::size_t kUnchanged = std::string::npos;
  std::size_t from = kUnchanged;
  std::size_t oldLength = 0;
  int beeps = 0;

  bool TextChanged() const { return from != kUnchanged; }
  // Folds an edit that followed this one into it, as one change to show.
  void Then(const Edit& later);
};

enum class KeyOutcome { Editing, EndLine, Break, ToggleFunctionKeys };

struct KeyResult {
  Edit edit;
  KeyOutcome outcome = KeyOutcome::Editing;
};

// The reply line being edited: at most 255 characters, the cursor index (0 to the length),
// insert or overwrite mode and the pending group of typed characters not yet placed.
class LineEditor {
 public:
  static constexpr std::size_t kMaxLength = 255;
  static constexpr std::size_t kGroupSize = 16;

  const std::string& Line() const { return line_; }
  std::size_t Cursor() const { return cursor_; }
  bool InsertMode() const { return insert_; }
  const std::string& Pending() const { return pending_; }

  // Acts on one key: a character joins the pending group (a full group is placed first); any
  // other key places the pending group, then acts. Enter, Ctrl-C and Ctrl-T are left to the
  // caller through the outcome.
  KeyResult HandleKey(host::PcKey key);
  // Places the pending group at the cursor.
  Edit PlacePending();

  // The editing operations of the keys.
  Edit Place(std::string_view group);
  Edit Backspace();
  Edit Delete();
  Edit Tab();
  Edit Left();
  Edit Right();
  Edit Home();
  Edit End();
  Edit WordLeft();
  Edit WordRight();
  Edit DeleteToEnd();
  Edit EraseLine();
  void ToggleInsert() { insert_ = !insert_; }

 private:
  Edit Unchanged() const { return Edit{Edit::kUnchanged, line_.size(), 0}; }
  Edit Act(EditorAction action);

  std::string line_;
  std::size_t cursor_ = 0;
  bool insert_ = false;
  std::string pending_;
};

}  // namespace renfold::console
