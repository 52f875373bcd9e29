// Where renfold-shared takes its console library from: its private folder, before any folder of
// LD_LIBRARY_PATH, so that an entry of it that names the current folder (an empty entry, ".",
// or a relative one) never loads a library of that name planted there. And what else it loads.
#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "program_support.h"
#include "pty_terminal.h"

namespace renfold::test {
namespace {

namespace fs = std::filesystem;

struct SearchPathCase {
  std::string name;
  std::string libraryPath;  // LD_LIBRARY_PATH
  std::string plantedIn;    // the folder of the planted library, relative to the current folder
};
void PrintTo(const SearchPathCase& searchPath, std::ostream* out) {
  *out << searchPath.name;
}

const SearchPathCase kSearchPaths[] = {
    {"EmptyEntry", ":/nonexistent", "."},
    {"CurrentFolder", ".", "."},
    {"RelativeEntry", "/nonexistent:lib", "lib"},
};

class ConsoleLibraryTest : public testing::TestWithParam<SearchPathCase> {};

TEST_P(ConsoleLibraryTest, APlantedLibraryIsNeverLoaded) {
  const TempDir dir;
  // Not a library at all: a loader that opened it would end the start with an error.
  const fs::path planted = dir.Path() / GetParam().plantedIn / "librenfold-console.so.1";
  fs::create_directories(planted.parent_path());
  std::ofstream(planted) << "not a library\n";
  std::vector<std::string> environment = DefaultEnvironment();
  environment.push_back("LD_LIBRARY_PATH=" + GetParam().libraryPath);
  PtyTerminal terminal;
  terminal.Start(ProgramLaunch("renfold-shared", dir.Path(), {"--version"}, environment));
  ASSERT_TRUE(terminal.WaitForExit());
  EXPECT_EQ(terminal.Exit(), ExitStatus::Code(0)) << terminal.Dump();
  EXPECT_EQ(terminal.RowText(1), "renfold-shared " RENFOLD_VERSION);
}

INSTANTIATE_TEST_SUITE_P(SearchPaths, ConsoleLibraryTest, testing::ValuesIn(kSearchPaths),
                         [](const auto& test) { return test.param.name; });

// The libraries that the loader takes in for renfold-shared, by the names it needs them by (as
// ldd lists them; the loader itself and the kernel's vDSO are not named so), in name order.
std::vector<std::string> LoadedLibraries() {
  const std::string command =
      "LD_TRACE_LOADED_OBJECTS=1 '" + ProgramPath("renfold-shared").string() + "'";
  const std::unique_ptr<FILE, int (*)(FILE*)> listing(::popen(command.c_str(), "r"), ::pclose);
  if (!listing) return {};
  std::string text;
  std::array<char, 512> buffer{};
  while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), listing.get()) != nullptr) {
    text += buffer.data();
  }
  std::vector<std::string> names;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string name;
    if (words >> name && name.rfind("lib", 0) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The program and its library carry the parts of the C++ library and of its unwinder that they
// use: the C library is the one other library loaded, neither libstdc++ nor libgcc_s.
TEST(LoadedLibrariesTest, TheConsoleLibraryAndTheCLibraryAlone) {
#ifndef RENFOLD_CARRIES_CXX_RUNTIME
  GTEST_SKIP() << "built to load the shared C++ library (RENFOLD_STATIC_LIBSTDCXX off, or a "
                  "sanitizer build)";
#endif
  EXPECT_EQ(LoadedLibraries(), (std::vector<std::string>{"libc.so.6", "librenfold-console.so.1"}));
}

}  // namespace
}  // namespace renfold::test
