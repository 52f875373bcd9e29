#include "console/host/linux/locale_codeset.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cwchar>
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

namespace {

HighByteCharacters ConvertedHighBytes() {
  HighByteCharacters characters{};
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const char byte = static_cast<char>(0x80 + i);
    std::mbstate_t state{};
    wchar_t character = 0;
    if (std::mbrtowc(&character, &byte, 1, &state) == 1) {
      characters[i] = static_cast<char32_t>(character);
    }
  }
  return characters;
}

}  // namespace

std::optional<HighByteCharacters> LocaleHighByteCharacters() {
  if (EnvironmentLocaleIsUtf8()) return std::nullopt;
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  if (std::setlocale(LC_CTYPE, "") == nullptr) return std::nullopt;
  std::optional<HighByteCharacters> characters;
  const std::string_view codeset = ::nl_langinfo(CODESET);
  if (MB_CUR_MAX == 1 && codeset != "ANSI_X3.4-1968") characters = ConvertedHighBytes();
  std::setlocale(LC_CTYPE, saved.c_str());
  return characters;
}

}  // namespace renfold::host::linux_host
