#pragma once

#include <optional>
#include <span>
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
};

// Looks up DOS names in one folder (a directory descriptor, also O_PATH): each by its own bytes
// (code page 437 turned into UTF-8) first; the ones not found so are then looked for together in
// one pass over the folder's entries, as the one entry whose name, converted to code page 437
// and with a-z upper-cased, equals the name upper-cased (two or more: ambiguous). Host names that
// do not convert are not seen. The pass allocates nothing per entry.
void LookUpNames(int folder, std::span<WantedName> names);

}  // namespace renfold::host::linux_host
