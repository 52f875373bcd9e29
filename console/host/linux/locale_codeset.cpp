#include "console/host/linux/locale_codeset.h"

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

#include "console/host/ascii.h"

namespace renfold::host::linux_host {

bool LocaleCodesetIsUtf8(const char* lcAll, const char* lcCtype, const char* lang) {
  for (const char* value : {lcAll, lcCtype, lang}) {
    if (value == nullptr || *value == '\0') continue;
    std::string_view name(value);
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return false;
    name = name.substr(dot + 1);
    name = name.substr(0, name.find('@'));
    std::string codeset;
    for (const char c : name) {
      if (c != '-') codeset.push_back(AsciiLower(c));
    }
    return codeset == "utf8";
  }
  return false;
}

bool EnvironmentLocaleIsUtf8() {
  return LocaleCodesetIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
}

}  // namespace renfold::host::linux_host
