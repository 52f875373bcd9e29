// The keyboard watch and the line editor fed from the Linux console's medium-raw keyboard, through
// the keycode translation with the console's keymap (a German layout).
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/host/terminal/console_key_translator.h"
#include "console/host/terminal/medium_raw_parser.h"
#include "tests/inprocess/program_run.h"
#include "tests/support/console_keymap_fixture.h"
#include "tests/support/dialogue_texts.h"

namespace renfold::test {
namespace {

using test::Tap;
using test::With;

const std::string kEndWait = "\r\n" + std::string(kHitAnyKey) + "\r\n";
const std::string kOldPrompt(kOldPathPrompt);

constexpr int kCtrl = 29;
constexpr int kLeftShift = 42;
constexpr int kAltGr = 100;
constexpr int kNumLock = 69;
constexpr int kPause = 119;
constexpr int kPrintScreen = 99;

// The keycodes of a few keys.
const std::string kTypeAb = Tap(30) + Tap(48);
const std::string kTypeC = Tap(46);
const std::string kTypeX = Tap(45);
const std::string kEnter = Tap(28);
const std::string kPressK = std::string(1, '\x25');  // its release comes after the program has gone

// Feeds medium-raw bytes through one console's translation into the keyboard's script.
class ConsoleKeys {
 public:
  explicit ConsoleKeys(test::FakeKeyboard& keyboard) : keyboard_(keyboard) {}
  void Type(std::string_view bytes) {
    std::vector<host::KeyEvent> events;
    for (const char byte : bytes) {
      if (const auto key = parser_.Feed(static_cast<std::uint8_t>(byte))) {
        translator_.Translate(*key, events);
      }
    }
    for (const host::KeyEvent& event : events) keyboard_.Key(event);
  }

 private:
  test::FakeKeyboard& keyboard_;
  host::terminal::MediumRawParser parser_;
  host::terminal::ConsoleKeyTranslator translator_{test::GermanKeymap(), {}};
};

TEST(ConsoleKeys, TheReplyHasTheLayoutsCharacters) {
  ProgramRun run;
  ConsoleKeys keys(run.keyboard);
  // C, then : (Shift with the dot) and \ (AltGr with sharp s) where the layout has them, then z,
  // y, u umlaut, a acute.
  keys.Type(With(kLeftShift, Tap(46) + Tap(52)) + With(kAltGr, Tap(12)) + Tap(21) + Tap(44) +
            Tap(26) + Tap(13) + Tap(30) + kEnter);
  run.Run();
  EXPECT_NE(run.FindRow(kOldPrompt + "C:\\zy\x81\xA0"), 0) << run.Screen();
}

TEST(ConsoleKeys, PauseHoldsAndTheNextKeyResumesWithoutReachingTheReply) {
  const std::string pauses[] = {Tap(kPause), With(kCtrl, Tap(kNumLock))};
  for (const std::string& pause : pauses) {
    ProgramRun run;
    ConsoleKeys keys(run.keyboard);
    keys.Type(kTypeAb + pause);
    run.keyboard.Idle().Then([&] { EXPECT_TRUE(run.console.Frame().paused.load()); });
    keys.Type(kTypeX);
    run.keyboard.Idle();
    keys.Type(kTypeC + kEnter);
    run.Run();
    EXPECT_FALSE(run.ended);
    EXPECT_NE(run.FindRow(kOldPrompt + "abc"), 0) << run.Screen();
    EXPECT_FALSE(run.console.Frame().paused.load());
  }
}

TEST(ConsoleKeys, CtrlPauseBreaks) {
  ProgramRun run;
  ConsoleKeys keys(run.keyboard);
  keys.Type(kTypeAb + With(kCtrl, Tap(kPause)));
  run.keyboard.Idle();
  keys.Type(kPressK);
  run.Run();
  ASSERT_TRUE(run.ended) << run.Screen();
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.dos.plain, "*Break*" + kEndWait);
  EXPECT_TRUE(run.keyboard.ScriptDone());
}

TEST(ConsoleKeys, CtrlPrtScTogglesThePrinterCopy) {
  ProgramRun run;
  ConsoleKeys keys(run.keyboard);
  keys.Type(With(kCtrl, Tap(kPrintScreen)));
  run.keyboard.Idle().Then([&] { EXPECT_TRUE(run.console.State().printerEcho); });
  keys.Type(kTypeC + kEnter + With(kCtrl, Tap(kPrintScreen)));
  run.keyboard.Idle();
  run.Run();
  EXPECT_EQ(run.dos.printer.substr(0, 3), "c\r\n") << run.dos.printer;
  EXPECT_FALSE(run.console.State().printerEcho);
}

TEST(ConsoleKeys, PrintScreenAloneIsNoPrinterCopy) {
  ProgramRun run;
  ConsoleKeys keys(run.keyboard);
  keys.Type(Tap(kPrintScreen));
  run.keyboard.Idle().Then([&] { EXPECT_FALSE(run.console.State().printerEcho); });
  keys.Type(kTypeC + kEnter);
  run.Run();
  EXPECT_NE(run.FindRow(kOldPrompt + "c"), 0) << run.Screen();
}

}  // namespace
}  // namespace renfold::test
