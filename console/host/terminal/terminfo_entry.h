#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The compiled terminfo entries of terminfo(5) and term(5): the folders they are looked for in,
// the file of an entry, and the number of colours an entry gives. No curses library is linked:
// the program reads the one number it needs itself.
namespace renfold::host::terminal {

// The environment variables that move the search; nullptr where one is not set.
struct TerminfoEnvironment {
  const char* terminfo = nullptr;      // TERMINFO: when set, the only folder searched
  const char* home = nullptr;          // HOME: $HOME/.terminfo, searched first otherwise
  const char* terminfoDirs = nullptr;  // TERMINFO_DIRS: folders separated by colons
};

// The system's own folders, searched last, in this order (those of Debian's ncurses). The last is
// the system location, which an empty element of TERMINFO_DIRS names.
inline constexpr std::array<std::string_view, 3> kSystemTerminfoFolders = {
    "/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};

// The folders searched for an entry, in order, each once: TERMINFO alone when it is set; else
// $HOME/.terminfo, the folders of TERMINFO_DIRS, then the system's own.
std::vector<std::string> TerminfoFolders(const TerminfoEnvironment& environment);

// An entry's file in a folder: folder/c/name, c the name's first character. Nothing for a name
// that cannot be an entry's (empty, ".", "..", with a slash, longer than a file name may be), so
// that TERM never reaches another file.
std::optional<std::string> TerminfoEntryPath(std::string_view folder, std::string_view name);

// The longest entry read; ncurses writes none longer.
inline constexpr std::size_t kLargestTerminfoEntry = 32768;

// The number of colours (max_colors) of a compiled entry, in the legacy format (magic 0432,
// 16-bit numbers) or the extended number format (magic 01036, 32-bit numbers); nothing for an
// entry that is cut short or not an entry, or that lacks or cancels the capability.
std::optional<int> TerminfoColours(std::string_view entry);

}  // namespace renfold::host::terminal
