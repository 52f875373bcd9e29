#include "fuzz/reply_line_model.h"

#include "console/host/pc_key.h"

namespace renfold::fuzz {
namespace {

namespace scan = renfold::host::scan;

// Keys that give no character, as the keyboard service reports them.
constexpr ExtendedKey kExtendedKeys[] = {
    {scan::kIns, Act::ToggleInsert},
    {scan::kDel, Act::Delete},
    {scan::kLeft, Act::Left},
    {scan::kRight, Act::Right},
    {scan::kHome, Act::Home},
    {scan::kEnd, Act::End},
    {scan::kCtrlLeft, Act::WordLeft},
    {scan::kCtrlRight, Act::WordRight},
    {scan::kCtrlEnd, Act::DeleteToEnd},
    {scan::kUp, Act::Beep},
    {scan::kDown, Act::Beep},
    {scan::kPgUp, Act::Beep},
    {scan::kPgDn, Act::Beep},
    {scan::kCtrlHome, Act::Beep},
    {scan::kCtrlPgDn, Act::Beep},
    {scan::kCtrlPgUp, Act::Beep},
    {scan::kTab, Act::Beep},
    {scan::kCtrlPrtSc, Act::Beep},
    {scan::kTwo, Act::Beep},
    {scan::kAlt1, Act::Beep},
    {scan::kAltEquals, Act::Beep},
    {0x1E, Act::Beep},  // Alt-A
    {0x2C, Act::Beep},
    {scan::kShiftF1, Act::Beep},
    {scan::kCtrlF1 + 3, Act::Beep},
    {scan::kAltF1 + 9, Act::Beep},
    {scan::kShiftF11, Act::Beep},
    {scan::kAltF12, Act::Beep},
    {scan::kF1, Act::Ignored},
    {scan::kF1 + 9, Act::Ignored},
    {scan::kF11, Act::Ignored},
    {scan::kF12, Act::Ignored},
    {0x01, Act::Ignored},
    {0x8D, Act::Ignored},
};

bool IsWordCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool EndsInsertMode(Act act) {
  switch (act) {
    case Act::EndLine:
    case Act::Left:
    case Act::Right:
    case Act::Home:
    case Act::End:
    case Act::WordLeft:
    case Act::WordRight:
    case Act::DeleteToEnd:
    case Act::Erase:
    case Act::Nothing:
      return true;
    default:
      return false;
  }
}

}  // namespace

Act ControlAction(std::uint8_t code) {
  switch (code) {
    case 2:
      return Act::WordLeft;
    case 5:
      return Act::DeleteToEnd;
    case 6:
      return Act::WordRight;
    case 7:
    case 12:
    case 30:
    case 31:
      return Act::Beep;
    case 8:
      return Act::Backspace;
    case 9:
      return Act::Tab;
    case 10:
      return Act::Nothing;
    case 11:
      return Act::Home;
    case 13:
      return Act::EndLine;
    case 14:
      return Act::End;
    case 18:
      return Act::ToggleInsert;
    case 20:
      return Act::ToggleFunctionKeys;
    case 21:
    case 27:
      return Act::Erase;
    case 28:
      return Act::Right;
    case 29:
      return Act::Left;
    default:
      return Act::Character;
  }
}

std::span<const ExtendedKey> ExtendedKeys() {
  return kExtendedKeys;
}

void LineModel::Place(const std::string& characters) {
  if (characters.empty()) return;
  const std::size_t end = (insert ? line.size() : cursor) + characters.size();
  if (end > kLimit) {
    ++beeps;
    return;
  }
  for (const char c : characters) {
    if (insert || cursor == line.size()) {
      line.insert(line.begin() + static_cast<std::ptrdiff_t>(cursor), c);
    } else {
      line[cursor] = c;
    }
    ++cursor;
  }
}

bool LineModel::Apply(Act act, char character) {
  if (act == Act::Character) {
    if (group.size() == 16) PlaceGroup();
    group += character;
    return true;
  }
  PlaceGroup();
  if (EndsInsertMode(act)) insert = false;
  switch (act) {
    case Act::EndLine:
      return false;
    case Act::Backspace:
      if (line.empty()) break;
      if (cursor > 0) --cursor;
      line.erase(cursor, 1);
      break;
    case Act::Delete:
      if (cursor < line.size()) line.erase(cursor, 1);
      break;
    case Act::Tab:
      Place(std::string(8 - cursor % 8, ' '));
      break;
    case Act::ToggleInsert:
      insert = !insert;
      break;
    case Act::Left:
      if (cursor > 0) --cursor;
      break;
    case Act::Right:
      if (cursor == line.size()) {
        Place(" ");
      } else {
        ++cursor;
      }
      break;
    case Act::Home:
      cursor = 0;
      break;
    case Act::End:
      cursor = line.size();
      break;
    case Act::WordLeft:
      while (cursor > 0 && !IsWordCharacter(line[cursor - 1])) --cursor;
      while (cursor > 0 && IsWordCharacter(line[cursor - 1])) --cursor;
      break;
    case Act::WordRight:
      while (cursor < line.size() && IsWordCharacter(line[cursor])) ++cursor;
      while (cursor < line.size() && !IsWordCharacter(line[cursor])) ++cursor;
      break;
    case Act::DeleteToEnd:
      line.resize(cursor);
      break;
    case Act::Erase:
      line.clear();
      cursor = 0;
      break;
    case Act::ToggleFunctionKeys:
      functionKeys = !functionKeys;
      break;
    case Act::Beep:
      ++beeps;
      break;
    default:
      break;
  }
  return true;
}

}  // namespace renfold::fuzz
