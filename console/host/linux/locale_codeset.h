#pragma once

#include <optional>

#include "console/host/high_byte_characters.h"

namespace renfold::host::linux_host {

// The locale's codeset is UTF-8: the codeset part ("en_US.UTF-8", "C.utf8") of the first of
// LC_ALL, LC_CTYPE and LANG that is set and not empty (nullptr: not set). No setlocale: the
// program may be linked statically.
bool LocaleCodesetIsUtf8(const char* lcAll, const char* lcCtype, const char* lang);

// The same for the process's own environment.
bool EnvironmentLocaleIsUtf8();

// The characters of the environment's locale, where it is neither UTF-8 nor ASCII (the C locale)
// and has one byte per character: as the C library converts them (mbrtowc in that locale, which
// is taken only for the time of the conversion). Nothing for every other locale.
std::optional<HighByteCharacters> LocaleHighByteCharacters();

}  // namespace renfold::host::linux_host
