#include "console/host/terminal/console_switch.h"

namespace renfold::host::terminal {
namespace {

constexpr int kReported = 15;  // consoles 1 to 15 have a bit in the state

bool InUse(std::uint16_t inUse, int number) {
  return number > kReported || (inUse & (1U << number)) != 0;
}

}  // namespace

std::optional<int> SwitchTarget(const ConsoleSwitch& request, std::uint16_t inUse, int active) {
  if (request.kind == ConsoleSwitch::Kind::To) {
    if (request.number < 1 || request.number == active || !InUse(inUse, request.number)) {
      return std::nullopt;
    }
    return request.number;
  }
  const int step = request.kind == ConsoleSwitch::Kind::Next ? 1 : -1;
  // Round the consoles that report their state; a console beyond them steps into them.
  int number = active > kReported ? (step > 0 ? 0 : kReported + 1) : active;
  for (int tries = 0; tries < kReported; ++tries) {
    number += step;
    if (number < 1) number = kReported;
    if (number > kReported) number = 1;
    if (number != active && InUse(inUse, number)) return number;
  }
  return std::nullopt;
}

}  // namespace renfold::host::terminal
