#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace renfold::host::linux_host {

// A complete DOS path taken apart: the drive letter (upper-cased) and its names from the root.
struct DosPath {
  char drive = 0;
  std::vector<std::string> names;  // code page 437, each in its DOS form; none for the root
};

// A name as DOS keeps it: blank-padded and without a trailing dot, so trailing dots and blanks
// are no part of it, nor blanks before the dot of an extension ("SOL." and "SOL  " are SOL,
// "SOL .A" is SOL.A).
std::string DosNameForm(std::string_view name);

// A name in its DOS form whose base is blank (" .GIT" is ".GIT"): DOS has no such name, and the
// host entry it looks like (".git") is a hidden one.
bool HasBlankBase(std::string_view form);

// The name upper-cased as DOS compares names: a-z only.
std::string UpperDosName(std::string_view name);

// Splits "D:\NAME\NAME" (both \ and / separate); nothing (path not found) for a name without a
// drive, an empty name (also one that its DOS form leaves empty), a "." or "..", or a wildcard.
// The path ends at a zero byte, as the system reads it.
std::optional<DosPath> ParseDosPath(std::string_view text);

}  // namespace renfold::host::linux_host
