// What is not a Linux console is known as such: it has no keyboard mode, keymap or consoles.
#include "console/host/linux/linux_console.h"

#include <gtest/gtest.h>

#include "console/host/linux/console_keymap.h"
#include "tests/unit/pty_pair.h"

namespace renfold::host::linux_host {
namespace {

TEST(LinuxConsole, APseudoTerminalIsNoConsole) {
  test::PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  EXPECT_FALSE(IsLinuxConsole(pty.slave()));
  EXPECT_FALSE(IsLinuxConsole(-1));
  EXPECT_NE(LinuxConsoleKindOf(pty.slave()), LinuxConsoleKind::Own);
  TerminalModes modes(pty.slave());
  ConsoleKeyboardMode mode;
  EXPECT_FALSE(mode.Prepare(modes));
  EXPECT_FALSE(mode.ReadInUnicode());
  EXPECT_FALSE(mode.Take());
  EXPECT_FALSE(modes.Taken());  // nothing among the terminal's modes
  mode.ShowLights(7);           // nothing taken: nothing to show
  EXPECT_FALSE(ShowConsole(pty.slave(), {terminal::ConsoleSwitch::Kind::Next, 0}));
  const terminal::Keymap keymap = ReadConsoleKeymap(pty.slave());
  EXPECT_FALSE(keymap.HasTable(0));
  EXPECT_TRUE(keymap.compositions.empty());
}

TEST(LinuxConsole, TerminalNamesOfTheConsole) {
  EXPECT_TRUE(NamesLinuxConsole("linux"));
  EXPECT_TRUE(NamesLinuxConsole("linux-16color"));
  EXPECT_FALSE(NamesLinuxConsole("linuxx"));
  EXPECT_FALSE(NamesLinuxConsole("xterm"));
  EXPECT_FALSE(NamesLinuxConsole(""));
  EXPECT_FALSE(NamesLinuxConsole(nullptr));
}

}  // namespace
}  // namespace renfold::host::linux_host
