#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace renfold::host::linux_host {

enum class Match { kFound, kMissing, kAmbiguous, kFailed };

// A DOS name looked for in a folder, and what was found for it.
struct WantedName {
  WantedName() = default;
  explicit WantedName(std::string_view name) : dosName(name) {}

  std::string_view dosName;  // code page 437, in its DOS form
  Match match = Match::kMissing;
  std::string hostName;        // the entry's host name, when found
  std::optional<bool> folder;  // whether that entry is a folder, when the lookup learnt it
  int error = 0;               // errno for kFailed
  bool onFatVolume = false;    // the folder looked in is on a FAT volume (its own DOS names)
};

}  // namespace renfold::host::linux_host
