#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace renfold::host::linux_host {

// The DOS names of a FAT volume: every entry has an 8.3 short name in the volume's code page, and
// a long name beside it where the short one cannot hold the name as given. Names here are in code
// page 437.

// The name upper-cased as a FAT volume of code page 437 keeps its short names: a-z, and the
// accented letters that code page 437 has in both cases (é becomes É), as the kernel's code page
// table and DOS's own upper-casing of file names do.
std::string FatUpperName(std::string_view name);

// Whether the name is a DOS 8.3 name that a FAT volume keeps as its short name unchanged but for
// the case: a base of 1 to 8 characters, at most one dot with an extension of 1 to 3, and no
// blank, control character or one of "*+,./:;<=>?[\]| (the volume would replace, drop or refuse
// it, and the short name would differ).
bool IsFatShortName(std::string_view name);

// Whether a directory entry of a FAT volume is the DOS name `upperName` (in FatUpperName form):
// by its short name, or by its long name where that is itself a short name (both as the kernel
// lists them, in UTF-8; an empty long name is none).
bool FatEntryIs(std::string_view shortName, std::string_view longName, std::string_view upperName);

// The host name (UTF-8) under which a FAT volume makes an entry whose short name is the DOS name
// `name`: the name in FatUpperName form, which the volume keeps as it is; nothing when the name
// is no short name (the volume would make another one for it).
std::optional<std::string> FatNewEntryName(std::string_view name);

}  // namespace renfold::host::linux_host
