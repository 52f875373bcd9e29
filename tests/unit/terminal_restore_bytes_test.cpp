#include "console/host/terminal/terminal_restore_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace renfold::host::terminal {
namespace {

TEST(TerminalRestoreBytes, KeepsTheLastPairThatFits) {
  TerminalRestoreBytes bytes;
  EXPECT_EQ(bytes.Undo(), "");
  EXPECT_TRUE(bytes.Set("one", "two"));
  EXPECT_TRUE(bytes.Set("three", "four"));
  EXPECT_EQ(bytes.Take(), "three");
  EXPECT_EQ(bytes.Undo(), "four");
  EXPECT_FALSE(bytes.Set("", std::string(TerminalRestoreBytes::kCapacity + 1, 'x')));
  EXPECT_EQ(bytes.Undo(), "four");
  EXPECT_TRUE(bytes.Set("", std::string(TerminalRestoreBytes::kCapacity, 'x')));
  EXPECT_EQ(bytes.Undo().size(), TerminalRestoreBytes::kCapacity);
}

}  // namespace
}  // namespace renfold::host::terminal
