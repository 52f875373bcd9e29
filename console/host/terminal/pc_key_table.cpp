#include "console/host/terminal/pc_key_table.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace renfold::host::terminal {
namespace {

// What one key gives in each shift state, as the keyboard service's words: scan code in the high
// byte, character code in the low byte; 0 where the combination gives no key.
struct KeyRow {
  PcKeyId key;
  std::uint16_t normal;
  std::uint16_t shift;
  std::uint16_t ctrl;
  std::uint16_t alt;
};

constexpr std::uint16_t Word(std::uint8_t scanCode, std::uint8_t character = 0) {
  return static_cast<std::uint16_t>(scanCode << 8 | character);
}

constexpr KeyRow Typing(std::uint8_t scanCode, char normal, char shifted, std::uint16_t ctrl,
                        std::uint16_t alt) {
  return {{scanCode, false},
          Word(scanCode, static_cast<std::uint8_t>(normal)),
          Word(scanCode, static_cast<std::uint8_t>(shifted)),
          ctrl,
          alt};
}

constexpr KeyRow Letter(std::uint8_t scanCode, char lower) {
  const auto c = static_cast<std::uint8_t>(lower);
  return {{scanCode, false},
          Word(scanCode, c),
          Word(scanCode, static_cast<std::uint8_t>(c - 32)),
          Word(scanCode, static_cast<std::uint8_t>(c - 96)),
          Word(scanCode)};
}

constexpr KeyRow FunctionKey(int n) {
  const auto s = static_cast<std::uint8_t>(scan::kF1 + n - 1);
  const auto offset = static_cast<std::uint8_t>(n - 1);
  return {{s, false},
          Word(s),
          Word(static_cast<std::uint8_t>(scan::kShiftF1 + offset)),
          Word(static_cast<std::uint8_t>(scan::kCtrlF1 + offset)),
          Word(static_cast<std::uint8_t>(scan::kAltF1 + offset))};
}

// The keys of the enhanced cursor block: no character; Ctrl and Alt give codes of their own.
constexpr KeyRow Grey(PcKeyId key, std::uint8_t ctrlScan, std::uint8_t altScan) {
  return {key, Word(key.scan), Word(key.scan), Word(ctrlScan), Word(altScan)};
}

// A keypad digit with Num Lock on: the digit, with Shift the cursor key, with Ctrl its Ctrl code.
constexpr KeyRow PadDigit(int digit, std::uint8_t ctrlScan) {
  const PcKeyId key = keys::PadDigit(digit);
  return {key, Word(key.scan, static_cast<std::uint8_t>('0' + digit)), Word(key.scan),
          Word(ctrlScan), 0};
}

// Typing keys first: an ASCII character is looked up in this order, so that '*' is Shift-8 rather
// than the keypad asterisk.
constexpr KeyRow kRows[] = {
    {keys::kEsc, Word(0x01, 27), Word(0x01, 27), Word(0x01, 27), Word(0x01)},
    Typing(0x02, '1', '!', 0, Word(0x78)),
    Typing(0x03, '2', '@', Word(0x03, 0), Word(0x79)),
    Typing(0x04, '3', '#', 0, Word(0x7A)),
    Typing(0x05, '4', '$', 0, Word(0x7B)),
    Typing(0x06, '5', '%', 0, Word(0x7C)),
    Typing(0x07, '6', '^', Word(0x07, 0x1E), Word(0x7D)),
    Typing(0x08, '7', '&', 0, Word(0x7E)),
    Typing(0x09, '8', '*', 0, Word(0x7F)),
    Typing(0x0A, '9', '(', 0, Word(0x80)),
    Typing(0x0B, '0', ')', 0, Word(0x81)),
    Typing(0x0C, '-', '_', Word(0x0C, 0x1F), Word(0x82)),
    Typing(0x0D, '=', '+', 0, Word(0x83)),
    {keys::kBackspace, Word(0x0E, 8), Word(0x0E, 8), Word(0x0E, 127), Word(0x0E)},
    {keys::kTab, Word(0x0F, 9), Word(0x0F), Word(0x94), Word(0xA5)},
    Letter(0x10, 'q'),
    Letter(0x11, 'w'),
    Letter(0x12, 'e'),
    Letter(0x13, 'r'),
    Letter(0x14, 't'),
    Letter(0x15, 'y'),
    Letter(0x16, 'u'),
    Letter(0x17, 'i'),
    Letter(0x18, 'o'),
    Letter(0x19, 'p'),
    Typing(0x1A, '[', '{', Word(0x1A, 0x1B), Word(0x1A)),
    Typing(0x1B, ']', '}', Word(0x1B, 0x1D), Word(0x1B)),
    {keys::kEnter, Word(0x1C, 13), Word(0x1C, 13), Word(0x1C, 10), Word(0x1C)},
    Letter(0x1E, 'a'),
    Letter(0x1F, 's'),
    Letter(0x20, 'd'),
    Letter(0x21, 'f'),
    Letter(0x22, 'g'),
    Letter(0x23, 'h'),
    Letter(0x24, 'j'),
    Letter(0x25, 'k'),
    Letter(0x26, 'l'),
    Typing(0x27, ';', ':', 0, Word(0x27)),
    Typing(0x28, '\'', '"', 0, Word(0x28)),
    Typing(0x29, '`', '~', 0, Word(0x29)),
    Typing(0x2B, '\\', '|', Word(0x2B, 0x1C), Word(0x2B)),
    Letter(0x2C, 'z'),
    Letter(0x2D, 'x'),
    Letter(0x2E, 'c'),
    Letter(0x2F, 'v'),
    Letter(0x30, 'b'),
    Letter(0x31, 'n'),
    Letter(0x32, 'm'),
    Typing(0x33, ',', '<', 0, Word(0x33)),
    Typing(0x34, '.', '>', 0, Word(0x34)),
    Typing(0x35, '/', '?', 0, Word(0x35)),
    Typing(0x39, ' ', ' ', Word(0x39, ' '), Word(0x39, ' ')),
    // Ctrl with the keypad asterisk is Ctrl+PrtSc on the PC.
    {keys::kPadStar, Word(0x37, '*'), Word(0x37, '*'), Word(scan::kCtrlPrtSc), Word(0x37)},
    // Print Screen prints the screen and gives no key code; with Ctrl it gives Ctrl+PrtSc.
    {keys::kPrintScreen, 0, 0, Word(scan::kCtrlPrtSc), 0},
    {keys::kPadMinus, Word(0x4A, '-'), Word(0x4A, '-'), Word(0x8E), Word(0x4A)},
    {keys::kPadPlus, Word(0x4E, '+'), Word(0x4E, '+'), Word(0x90), Word(0x4E)},
    {keys::kPadDot, Word(0x53, '.'), Word(0x53), Word(0x93), 0},
    {keys::kPadSlash, Word(0x35, '/'), Word(0x35, '/'), Word(0x95), Word(0xA4)},
    {keys::kPadEnter, Word(0x1C, 13), Word(0x1C, 13), Word(0x1C, 10), Word(0xA6)},
    PadDigit(0, 0x92),
    PadDigit(1, scan::kCtrlEnd),
    PadDigit(2, 0x91),
    PadDigit(3, scan::kCtrlPgDn),
    PadDigit(4, scan::kCtrlLeft),
    PadDigit(5, 0x8F),
    PadDigit(6, scan::kCtrlRight),
    PadDigit(7, scan::kCtrlHome),
    PadDigit(8, 0x8D),
    PadDigit(9, scan::kCtrlPgUp),
    FunctionKey(1),
    FunctionKey(2),
    FunctionKey(3),
    FunctionKey(4),
    FunctionKey(5),
    FunctionKey(6),
    FunctionKey(7),
    FunctionKey(8),
    FunctionKey(9),
    FunctionKey(10),
    {keys::kF11, Word(scan::kF11), Word(scan::kShiftF11), Word(scan::kCtrlF11),
     Word(scan::kAltF11)},
    {keys::kF12, Word(scan::kF12), Word(scan::kShiftF12), Word(scan::kCtrlF12),
     Word(scan::kAltF12)},
    Grey(keys::kHome, scan::kCtrlHome, 0x97),
    Grey(keys::kUp, 0x8D, 0x98),
    Grey(keys::kPgUp, scan::kCtrlPgUp, 0x99),
    Grey(keys::kLeft, scan::kCtrlLeft, 0x9B),
    Grey(keys::kRight, scan::kCtrlRight, 0x9D),
    Grey(keys::kEnd, scan::kCtrlEnd, 0x9F),
    Grey(keys::kDown, 0x91, 0xA0),
    Grey(keys::kPgDn, scan::kCtrlPgDn, 0xA1),
    Grey(keys::kIns, 0x92, 0xA2),
    Grey(keys::kDel, 0x93, 0xA3),
};

constexpr const KeyRow* FindRow(PcKeyId key) {
  for (const KeyRow& row : kRows) {
    if (row.key == key) return &row;
  }
  return nullptr;
}

constexpr std::uint8_t Low(std::uint16_t word) {
  return static_cast<std::uint8_t>(word & 0xFF);
}
constexpr std::uint8_t High(std::uint16_t word) {
  return static_cast<std::uint8_t>(word >> 8);
}

// The key typed with Ctrl for each control byte 0-31 (Ctrl-2 gives 0, Ctrl-6 30, Ctrl-minus 31).
constexpr std::string_view kControlTwins = "2abcdefghijklmnopqrstuvwxyz[\\]6-";

// Bytes that are keys of their own rather than Ctrl with a letter.
struct PlainByte {
  std::uint8_t byte;
  PcKeyId key;
};
constexpr PlainByte kPlainBytes[] = {
    {8, keys::kBackspace}, {9, keys::kTab},         {13, keys::kEnter},
    {27, keys::kEsc},      {127, keys::kBackspace},
};

constexpr TypedKey PrintableKey(std::uint8_t byte) {
  for (const KeyRow& row : kRows) {
    if (Low(row.normal) == byte) return {row.key, 0};
    if (Low(row.shift) == byte) return {row.key, modifier::kShift};
  }
  return {};
}

constexpr TypedKey AsciiKey(std::uint8_t byte) {
  for (const PlainByte& plain : kPlainBytes) {
    if (plain.byte == byte) return {plain.key, 0};
  }
  if (byte < 32) {
    return {PrintableKey(static_cast<std::uint8_t>(kControlTwins[byte])).key, modifier::kCtrl};
  }
  return PrintableKey(byte);
}

constexpr std::array<TypedKey, 128> MakeAsciiTable() {
  std::array<TypedKey, 128> table{};
  for (std::size_t byte = 0; byte < table.size(); ++byte) {
    table[byte] = AsciiKey(static_cast<std::uint8_t>(byte));
  }
  return table;
}

constexpr std::array<TypedKey, 128> kAsciiKeys = MakeAsciiTable();

}  // namespace

KeyEvent PressOf(PcKeyId key, std::uint8_t modifiers) {
  KeyEvent event;
  event.scan = key.scan;
  event.extended = key.extended;
  event.shift = (modifiers & modifier::kShift) != 0;
  event.alt = (modifiers & modifier::kAlt) != 0;
  event.ctrl = (modifiers & modifier::kCtrl) != 0;
  const KeyRow* row = FindRow(key);
  if (row == nullptr) return event;
  const std::uint16_t word = event.alt     ? row->alt
                             : event.ctrl  ? row->ctrl
                             : event.shift ? row->shift
                                           : row->normal;
  if (word != 0) {
    event.givesKey = true;
    event.key = {Low(word), High(word)};
  }
  return event;
}

TypedKey KeyForAscii(std::uint8_t byte) {
  return kAsciiKeys[byte & 0x7F];
}

}  // namespace renfold::host::terminal
