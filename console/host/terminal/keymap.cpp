#include "console/host/terminal/keymap.h"

namespace renfold::host::terminal {
namespace {

constexpr std::uint16_t kHoleEntry = keysym::kSpecial << 8 | keysym::kHole;
constexpr std::uint16_t kUnicodeFlip = 0xF000;

bool InRange(int table, int keycode) {
  return table >= 0 && table < Keymap::kTableCount && keycode >= 0 &&
         keycode < Keymap::kKeycodeCount;
}

}  // namespace

Keysym DecodeKeysym(std::uint16_t entry) {
  const auto type = static_cast<std::uint8_t>(entry >> 8);
  if (type >= keysym::kTypeCount) {
    return {keysym::kUnicode, 0, static_cast<char32_t>(entry ^ kUnicodeFlip)};
  }
  return {type, static_cast<std::uint8_t>(entry & 0xFF), 0};
}

void Keymap::AddTable(int table) {
  if (!InRange(table, 0) || HasTable(table)) return;
  tables_.emplace_back().fill(kHoleEntry);
  slots_[static_cast<std::size_t>(table)] = static_cast<std::uint16_t>(tables_.size());
}

void Keymap::Set(int table, int keycode, std::uint16_t entry) {
  if (!InRange(table, keycode)) return;
  AddTable(table);
  const std::size_t slot = slots_[static_cast<std::size_t>(table)] - 1U;
  tables_[slot][static_cast<std::size_t>(keycode)] = entry;
}

bool Keymap::HasTable(int table) const {
  return InRange(table, 0) && slots_[static_cast<std::size_t>(table)] != 0;
}

std::optional<Keysym> Keymap::Entry(int table, int keycode) const {
  if (!InRange(table, keycode) || !HasTable(table)) return std::nullopt;
  const std::size_t slot = slots_[static_cast<std::size_t>(table)] - 1U;
  return DecodeKeysym(tables_[slot][static_cast<std::size_t>(keycode)]);
}

}  // namespace renfold::host::terminal
