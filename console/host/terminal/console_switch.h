#pragma once

#include <cstdint>
#include <optional>

namespace renfold::host::terminal {

// A console switch that the keymap asks for.
struct ConsoleSwitch {
  enum class Kind : std::uint8_t { To, Previous, Next };
  Kind kind = Kind::To;
  int number = 0;  // for To: the console's number, from 1
  friend bool operator==(const ConsoleSwitch&, const ConsoleSwitch&) = default;
};

// The console to show, as the console itself would choose it: a numbered console when it is in
// use, the previous or next console in use (round the ring) otherwise. `inUse` has bit n set for
// each console n in use (1 to 15, as the console reports them); consoles beyond 15 are taken to
// be in use. Nothing when there is no other console to show.
std::optional<int> SwitchTarget(const ConsoleSwitch& request, std::uint16_t inUse, int active);

}  // namespace renfold::host::terminal
