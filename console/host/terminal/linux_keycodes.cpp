#include "console/host/terminal/linux_keycodes.h"

#include <cstdint>

namespace renfold::host::terminal {
namespace {

struct ExtendedKey {
  int keycode;
  std::uint8_t scan;  // sent behind E0
};

// clang-format off
constexpr ExtendedKey kExtendedKeys[] = {
    {keycode::kPadEnter, 0x1C},   {keycode::kRightCtrl, 0x1D}, {98, 0x35},  // keypad slash
    {keycode::kPrintScreen, 0x37}, {keycode::kRightAlt, 0x38},
    {102, 0x47}, {103, 0x48}, {104, 0x49},  // Home, Up, PgUp
    {105, 0x4B}, {106, 0x4D},               // Left, Right
    {107, 0x4F}, {108, 0x50}, {109, 0x51},  // End, Down, PgDn
    {110, 0x52}, {111, 0x53},               // Ins, Del
    {125, 0x5B}, {126, 0x5C}, {127, 0x5D},  // left and right Windows keys, Menu
};
// clang-format on

constexpr int kLastAtKey = 88;  // F12; 86 is the key beside left Shift on ISO keyboards
// Keycodes in that range that no key of the PC keyboard has: 84 (Alt+SysRq, which the input
// layer reports as SysRq) and 85 (a Japanese key).
constexpr bool NoPcKey(int code) {
  return code == 84 || code == 85;
}

}  // namespace

std::optional<PcKeyId> PcKeyOfKeycode(int code) {
  if (code >= 1 && code <= kLastAtKey) {
    if (NoPcKey(code)) return std::nullopt;
    return PcKeyId{static_cast<std::uint8_t>(code), false};
  }
  for (const ExtendedKey& key : kExtendedKeys) {
    if (key.keycode == code) return PcKeyId{key.scan, true};
  }
  return std::nullopt;
}

}  // namespace renfold::host::terminal
