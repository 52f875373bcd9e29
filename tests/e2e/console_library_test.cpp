// Where renfold-shared takes its console library from: its private folder, before any folder of
// LD_LIBRARY_PATH, so that an entry of it that names the current folder (an empty entry, ".",
// or a relative one) never loads a library of that name planted there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

}  // namespace
}  // namespace renfold::test
