#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <string_view>

namespace renfold::host::terminal {

// The byte strings that signal handlers write to the terminal for one mode: one that takes the
// mode (again, after a stop), one that undoes it (before a stop or the end).
// The program updates them with Set; a handler reads them without locks, always seeing one
// complete pair: Set fills the pair not in use and then switches over with one atomic store.
class TerminalRestoreBytes {
 public:
  static constexpr std::size_t kCapacity = 256;

  // Main program only, never from a handler. A text longer than kCapacity is refused (false)
  // and the previous pair stays.
  bool Set(std::string_view take, std::string_view undo);

  // Async-signal-safe.
  std::string_view Take() const noexcept;
  std::string_view Undo() const noexcept;

 private:
  struct Text {
    std::array<char, kCapacity> bytes{};
    std::size_t size = 0;
    std::string_view View() const noexcept { return {bytes.data(), size}; }
    void Assign(std::string_view text) noexcept;
  };
  struct Pair {
    Text take;
    Text undo;
  };

  const Pair& Active() const noexcept;

  std::array<Pair, 2> pairs_{};
  std::atomic<unsigned> active_{0};
  static_assert(std::atomic<unsigned>::is_always_lock_free);
};

}  // namespace renfold::host::terminal
