#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/host/linux/wanted_name.h"

namespace renfold::host::linux_host {

// Whether the folder (a descriptor open for reading or only as a path) is on a FAT volume.
bool OnFatVolume(int folder);

// LookUpNames on a FAT volume, whose DOS names are its own 8.3 short names: a name is the one
// entry whose short name is it, or whose long name is it where that long name is a short name
// too, compared in FatUpperName form (two or more: ambiguous). The entry's host name is its long
// name where it has one. The entries come from the kernel's listing of both names
// (VFAT_IOCTL_READDIR_BOTH) of `folder` when it is open for reading (from its start), else of a
// descriptor of its own.
void LookUpFatNames(int folder, std::span<WantedName> names);

// The host name (UTF-8) to give an entry made under the DOS name `name` in the folder where
// `looked` was looked up: on a FAT volume the one whose short name is the DOS name (nothing when
// there is none), elsewhere the name's own bytes.
std::optional<std::string> NewEntryName(const WantedName& looked, std::string_view name);

}  // namespace renfold::host::linux_host
