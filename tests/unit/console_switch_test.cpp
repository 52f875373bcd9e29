// The console a switch shows, as the console itself chooses it.
#include "console/host/terminal/console_switch.h"

#include <gtest/gtest.h>

#include <optional>

namespace renfold::host::terminal {
namespace {

constexpr std::uint16_t Consoles(std::initializer_list<int> numbers) {
  std::uint16_t bits = 0;
  for (const int n : numbers) bits = static_cast<std::uint16_t>(bits | 1U << n);
  return bits;
}

TEST(ConsoleSwitch, TargetsAmongTheConsolesInUse) {
  using Kind = ConsoleSwitch::Kind;
  const std::uint16_t inUse = Consoles({1, 2, 5});
  const struct {
    const char* name;
    ConsoleSwitch request;
    std::uint16_t inUse;
    int active;
    std::optional<int> target;
  } cases[] = {
      {"to a console in use", {Kind::To, 5}, inUse, 1, 5},
      {"to a console not in use", {Kind::To, 3}, inUse, 1, std::nullopt},
      {"to the console shown", {Kind::To, 2}, inUse, 2, std::nullopt},
      {"to a console beyond the state", {Kind::To, 20}, inUse, 1, 20},
      {"to console 0", {Kind::To, 0}, inUse, 1, std::nullopt},
      {"next", {Kind::Next}, inUse, 2, 5},
      {"next round the ring", {Kind::Next}, inUse, 5, 1},
      {"previous", {Kind::Previous}, inUse, 5, 2},
      {"previous round the ring", {Kind::Previous}, inUse, 1, 5},
      {"next with no other console", {Kind::Next}, Consoles({3}), 3, std::nullopt},
      {"next from beyond the state", {Kind::Next}, inUse, 20, 1},
      {"previous from beyond the state", {Kind::Previous}, inUse, 20, 5},
      // Console 15, the last that reports its state, is in the ring.
      {"to console 15", {Kind::To, 15}, Consoles({1, 15}), 1, 15},
      {"previous from 1 is 15", {Kind::Previous}, Consoles({1, 15}), 1, 15},
      {"next from 15 is 1", {Kind::Next}, Consoles({1, 15}), 15, 1},
      {"next from 14 is 15", {Kind::Next}, Consoles({1, 14, 15}), 14, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SwitchTarget(c.request, c.inUse, c.active), c.target);
  }
}

}  // namespace
}  // namespace renfold::host::terminal
