#pragma once

// A Latin-1 locale of the tests' own, made with localedef in a temporary folder: a run with
// LOCPATH set to Folder() and LC_ALL to kName uses it, whatever locales the system has.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace renfold::test {

class Latin1Locale {
 public:
  static constexpr const char* kName = "en_US.ISO-8859-1";

  Latin1Locale() {
    const std::string command = "localedef -f ISO-8859-1 -i en_US '" +
                                (folder_.Path() / kName).string() + "' >/dev/null 2>&1";
    made_ = std::system(command.c_str()) == 0;
  }

  // False when localedef failed (the package locales holds the sources it needs).
  bool Made() const { return made_; }
  const std::filesystem::path& Folder() const { return folder_.Path(); }

 private:
  TempDir folder_{"renfold-locale"};
  bool made_ = false;
};

}  // namespace renfold::test
