// Each program carries the linker's table of its unwind entries (PT_GNU_EH_FRAME), through which
// the unwinder finds a frame by a binary search. Without it a static program leaves its entries
// registered whole, and the first exception (a trapped rename failure) sorts all of them.
#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "program_support.h"

namespace renfold::test {
namespace {

// The types of the program headers of a 64-bit ELF file (empty when it is not one).
std::vector<Elf64_Word> ProgramHeaderTypes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Elf64_Ehdr header{};
  if (bytes.size() < sizeof header) return {};
  std::memcpy(&header, bytes.data(), sizeof header);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) {
    return {};
  }
  std::vector<Elf64_Word> types;
  for (Elf64_Half i = 0; i < header.e_phnum; ++i) {
    const std::size_t at = header.e_phoff + std::size_t{i} * header.e_phentsize;
    Elf64_Phdr entry{};
    if (at + sizeof entry > bytes.size()) return {};
    std::memcpy(&entry, bytes.data() + at, sizeof entry);
    types.push_back(entry.p_type);
  }
  return types;
}

class UnwindTableTest : public testing::TestWithParam<std::string_view> {};

TEST_P(UnwindTableTest, TheProgramHasTheTableOfItsUnwindEntries) {
  const std::vector<Elf64_Word> types = ProgramHeaderTypes(ProgramPath(GetParam()).string());
  ASSERT_FALSE(types.empty()) << ProgramPath(GetParam());
  EXPECT_NE(std::find(types.begin(), types.end(), PT_GNU_EH_FRAME), types.end());
}

INSTANTIATE_TEST_SUITE_P(Programs, UnwindTableTest, testing::ValuesIn(kPrograms),
                         [](const auto& program) { return ProgramLabel(program.param); });

}  // namespace
}  // namespace renfold::test
