#include "console/host/linux/terminal_keyboard.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "console/host/linux/console_key_source.h"
#include "console/host/linux/linux_console.h"
#include "tests/support/console_keymap_fixture.h"

namespace renfold::host::linux_host {
namespace {

using namespace std::chrono_literals;
using namespace std::string_view_literals;

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    ASSERT_GT(n, 0) << "write: errno " << errno;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Everything readable on fd right now.
std::string ReadAvailable(int fd) {
  std::string out;
  pollfd p{fd, POLLIN, 0};
  while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0) {
    char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

// A pseudo-terminal: the test types on the master side; the keyboard reads the slave in raw mode.
class Pty {
 public:
  Pty() {
    if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) {
      ADD_FAILURE() << "openpty: errno " << errno;
      return;
    }
    termios mode{};
    ::tcgetattr(slave_, &mode);
    ::cfmakeraw(&mode);
    ::tcsetattr(slave_, TCSANOW, &mode);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  ~Pty() {
    CloseMaster();
    if (slave_ >= 0) ::close(slave_);
  }
  void Type(std::string_view bytes) { WriteAll(master_, bytes); }
  // What the program wrote to the terminal.
  std::string Written() { return ReadAvailable(master_); }
  void CloseMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }
  int Slave() const { return slave_; }

 private:
  int master_ = -1;
  int slave_ = -1;
};

std::vector<PcKey> TakeAll(TerminalKeyboard& keyboard) {
  std::vector<PcKey> keys;
  while (keyboard.KeyWaiting()) keys.push_back(keyboard.ReadKey());
  return keys;
}

std::vector<PcKey> Keys(std::string_view ascii) {
  // The keys of lower-case letters, which is all these tests type.
  std::vector<PcKey> keys;
  for (char c : ascii) {
    constexpr std::string_view letters = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm"sv;
    const auto scanCode = static_cast<std::uint8_t>(0x10 + letters.find(c));
    keys.push_back({static_cast<std::uint8_t>(c), scanCode});
  }
  return keys;
}

// Waits on another thread, so that a wait that never ends fails the test instead of hanging it.
class BackgroundWait {
 public:
  explicit BackgroundWait(TerminalKeyboard& keyboard)
      : keyboard_(keyboard),
        done_(std::async(std::launch::async, [&k = keyboard] { k.WaitForInput(); })) {}
  BackgroundWait(const BackgroundWait&) = delete;
  BackgroundWait& operator=(const BackgroundWait&) = delete;
  ~BackgroundWait() {
    // Never leave the thread blocked behind a failed expectation.
    while (done_.wait_for(10ms) != std::future_status::ready) {
      TerminalKeyboard::Wake(keyboard_.WakeFd());
    }
  }
  bool Ended(std::chrono::milliseconds within) {
    return done_.wait_for(within) == std::future_status::ready;
  }

 private:
  TerminalKeyboard& keyboard_;
  std::future<void> done_;
};

TEST(TerminalKeyboard, KeysTypedAheadOfTheCursorQueryAreKept) {
  Pty pty;
  TerminalKeyboard keyboard(pty.Slave());
  // Typed before the query, mixed with the answer, and after it.
  pty.Type(
      "as\x1b[1;5D"
      "\x1b[12;40R"
      "df");
  pty.Type("\x1b[?1;2c");
  const auto answers = keyboard.AskTerminal(5s);
  EXPECT_EQ(pty.Written(), "\x1b[6n\x1b[?u\x1b[c");
  EXPECT_EQ(answers.cursor, (CellPos{12, 40}));
  EXPECT_FALSE(answers.keyEventReports);
  auto expected = Keys("as");
  expected.push_back({0, 0x73});  // Ctrl-Left
  for (const PcKey key : Keys("df")) expected.push_back(key);
  EXPECT_EQ(TakeAll(keyboard), expected);
}

TEST(TerminalKeyboard, CursorQueryWithoutAnswerKeepsTheKeys) {
  Pty pty;
  TerminalKeyboard keyboard(pty.Slave());
  pty.Type("qw");
  const auto answers = keyboard.AskTerminal(20ms);
  EXPECT_FALSE(answers.cursor);
  EXPECT_FALSE(answers.keyEventReports);
  EXPECT_EQ(TakeAll(keyboard), Keys("qw"));
  // A late answer that looks like no key is dropped. Input that comes after a read that took
  // everything is read by the next wait, which ends at once.
  pty.Type(
      "\x1b[12;40R"
      "e");
  keyboard.WaitForInput();
  EXPECT_EQ(TakeAll(keyboard), Keys("e"));
}

TEST(TerminalKeyboard, FlagsAnswerBeforeTheAttributesMeansFullKeyReports) {
  Pty pty;
  TerminalKeyboard keyboard(pty.Slave());
  // The answers in order, a key typed among them; the wait ends with the attributes.
  pty.Type("\x1b[3;7R\x1b[?0ux\x1b[?62;22c");
  const auto answers = keyboard.AskTerminal(5s);
  EXPECT_EQ(answers.cursor, (CellPos{3, 7}));
  EXPECT_TRUE(answers.keyEventReports);
  EXPECT_EQ(TakeAll(keyboard), Keys("x"));
}

TEST(TerminalKeyboard, CursorColourAskedBeforeTheAttributesWhenWanted) {
  Pty pty;
  TerminalKeyboard keyboard(pty.Slave());
  pty.Type("\x1b[3;7Ra\x1b]12;rgb:0000/0000/0000\x1b\\b\x1b[?64;1c");
  const auto answers = keyboard.AskTerminal(5s, true);
  EXPECT_EQ(pty.Written(), "\x1b[6n\x1b[?u\x1b]12;?\x1b\\\x1b[c");
  EXPECT_EQ(answers.cursorColour, "rgb:0000/0000/0000");
  EXPECT_EQ(TakeAll(keyboard), Keys("ab"));
  // Asked no more: the same form is Alt-] and keys.
  pty.Type("\x1b]12;x");
  keyboard.WaitForInput();
  EXPECT_EQ(TakeAll(keyboard).size(), 5U);
}

TEST(TerminalKeyboard, TakesFullKeyReportsWhenTheFlagsAnswerComesAndDropsLateReportsAtTheEnd) {
  Pty pty;
  TerminalModes modes(pty.Slave());
  TerminalKeyboard keyboard(pty.Slave());
  keyboard.TakeFullKeyReportsIn(&modes);
  pty.Type("\x1b[?1;2c");
  EXPECT_FALSE(keyboard.AskTerminal(5s).keyEventReports);
  EXPECT_EQ(pty.Written(), "\x1b[6n\x1b[?u\x1b[c");
  pty.Type("x\x1b[?0u");  // the answer comes later, after a key
  keyboard.WaitForInput();
  EXPECT_EQ(TakeAll(keyboard), Keys("x"));
  EXPECT_EQ(pty.Written(), "\x1b[>27u");
  pty.Type("\x1b[P");
  keyboard.WaitForInput();
  EXPECT_EQ(TakeAll(keyboard), (std::vector<PcKey>{{0, 0x3B}}));  // F1 in full key reports
  // A release sent before the terminal took the pop is read and dropped with the answer to the
  // attributes query asked after the pop; what comes later stays for the next reader.
  pty.Type("\x1b[13;1:3u\x1b[?62;22c");
  modes.End();
  EXPECT_EQ(pty.Written(), "\x1b[<u\x1b[c");
  pty.Type("z");
  EXPECT_EQ(ReadAvailable(pty.Slave()), "z");
}

TEST(TerminalKeyboard, AsksForTheFlagsAloneAndTakesTheLateAnswer) {
  Pty pty;
  TerminalModes modes(pty.Slave());
  TerminalKeyboard keyboard(pty.Slave());
  keyboard.TakeFullKeyReportsIn(&modes);
  keyboard.AskKeyboardFlags();
  EXPECT_EQ(pty.Written(), "\x1b[?u");  // asked, not waited for
  EXPECT_EQ(TakeAll(keyboard), Keys(""));
  pty.Type("x\x1b[?0u");  // the answer comes later, after a key
  keyboard.WaitForInput();
  EXPECT_EQ(TakeAll(keyboard), Keys("x"));
  EXPECT_EQ(pty.Written(), "\x1b[>27u");
}

TEST(TerminalKeyboard, AnAnswerStillUnreadAtTheEndIsNotLeftForTheShell) {
  Pty pty;
  TerminalModes modes(pty.Slave());
  TerminalKeyboard keyboard(pty.Slave());
  keyboard.TakeFullKeyReportsIn(&modes);
  keyboard.AskKeyboardFlags();
  EXPECT_EQ(pty.Written(), "\x1b[?u");
  pty.Type("\x1b[?0u");
  modes.End();
  EXPECT_EQ(pty.Written(), "");  // too late for the key reports
  pty.Type("z");
  EXPECT_EQ(ReadAvailable(pty.Slave()), "z");
}

class CountingWatch final : public KeyWatch {
 public:
  WatchVerdict Inspect(const KeyEvent& event) noexcept override {
    ++events;
    lastScan = event.scan;
    return WatchVerdict::Swallow;
  }
  int events = 0;
  std::uint8_t lastScan = 0;
};

TEST(TerminalKeyboard, ABreakPressBeforeAnyWatchGoesToTheFirstWatch) {
  Pty pty;
  TerminalKeyboard keyboard(pty.Slave());
  KeyEvent breakPress;
  breakPress.scan = scan::kScrollLockOrBreak;
  breakPress.extended = true;
  breakPress.ctrl = true;
  KeyEvent other;
  other.scan = 0x1E;
  EXPECT_EQ(keyboard.Inspect(other), WatchVerdict::PassOn);
  EXPECT_EQ(keyboard.Inspect(breakPress), WatchVerdict::Swallow);
  EXPECT_EQ(keyboard.Inspect(breakPress), WatchVerdict::Swallow);  // one is kept
  CountingWatch watch;
  keyboard.SetWatch(&watch);
  EXPECT_EQ(watch.events, 1);
  EXPECT_EQ(watch.lastScan, scan::kScrollLockOrBreak);
  keyboard.SetWatch(nullptr);
  keyboard.SetWatch(&watch);
  EXPECT_EQ(watch.events, 1);  // handed over once
}

TEST(TerminalKeyboard, FullKeyReportsDecodedOnceExpected) {
  Pty pty;
  TerminalKeyboard keyboard(pty.Slave());
  pty.Type("\x1b[P");
  EXPECT_EQ(TakeAll(keyboard), (std::vector<PcKey>{{0, 0x53}}));  // st's Del
  keyboard.ExpectFullKeyReports();
  pty.Type("\x1b[P\x1b[97;1:3u\x1b[98;1;98u");
  keyboard.WaitForInput();
  EXPECT_EQ(TakeAll(keyboard), (std::vector<PcKey>{{0, 0x3B}, {'b', 0x30}}));  // F1, b
}

TEST(TerminalKeyboard, LineFeedsTypedBeforeRawModeAreEnter) {
  Pty pty;
  TerminalKeyboard keyboard(pty.Slave());
  keyboard.TypedBeforeRawMode(3);
  pty.Type("a\nb\n");
  EXPECT_EQ(TakeAll(keyboard),
            (std::vector<PcKey>{
                {'a', 0x1E}, {13, 0x1C}, {'b', 0x30}, {10, 0x24}}));  // the last one is Ctrl-J
}

TEST(TerminalKeyboard, LoneEscIsAKeyOnceNothingFollows) {
  Pty pty;
  TerminalKeyboard keyboard(pty.Slave());
  pty.Type("\x1b");
  EXPECT_EQ(keyboard.ReadKey(), (PcKey{27, 0x01}));
  pty.Type("\x1bz");
  EXPECT_EQ(keyboard.ReadKey(), (PcKey{0, 0x2C}));  // Alt-Z
}

class RecordingWatch final : public KeyWatch {
 public:
  WatchVerdict Inspect(const KeyEvent& event) noexcept override {
    seen.push_back(event.key.character);
    return event.key.character == 'x' ? WatchVerdict::Swallow : WatchVerdict::PassOn;
  }
  std::vector<std::uint8_t> seen;
};

TEST(TerminalKeyboard, EveryKeyPassesTheWatchAndSwallowedOnesStayOut) {
  Pty pty;
  TerminalKeyboard keyboard(pty.Slave());
  RecordingWatch watch;
  keyboard.SetWatch(&watch);
  pty.Type("axb");
  EXPECT_EQ(TakeAll(keyboard), Keys("ab"));
  EXPECT_EQ(watch.seen, (std::vector<std::uint8_t>{'a', 'x', 'b'}));
}

TEST(TerminalKeyboard, DiscardTakesInWhatArrivedAndDropsIt) {
  Pty pty;
  TerminalKeyboard keyboard(pty.Slave());
  pty.Type("abc");
  keyboard.Discard();
  EXPECT_FALSE(keyboard.KeyWaiting());
  pty.Type("d");
  keyboard.WaitForInput();
  EXPECT_EQ(TakeAll(keyboard), Keys("d"));
}

TEST(TerminalKeyboard, APasteLongerThanOneReadArrivesWhole) {
  Pty pty;
  TerminalKeyboard keyboard(pty.Slave());
  const std::string paste(600, 'q');
  pty.Type(paste);
  keyboard.WaitForInput();
  EXPECT_EQ(TakeAll(keyboard), std::vector<PcKey>(paste.size(), Keys("q")[0]));
}

TEST(TerminalKeyboard, WakePipeEndsAWaitAndIsDrained) {
  Pty pty;
  TerminalKeyboard keyboard(pty.Slave());
  {
    BackgroundWait wait(keyboard);
    TerminalKeyboard::Wake(keyboard.WakeFd());
    EXPECT_TRUE(wait.Ended(5s));
  }
  // The wake-up was used up: the next wait lasts until input comes.
  BackgroundWait wait(keyboard);
  EXPECT_FALSE(wait.Ended(50ms));
  pty.Type("k");
  EXPECT_TRUE(wait.Ended(5s));
  EXPECT_EQ(TakeAll(keyboard), Keys("k"));
}

std::atomic<int> gWakeFd{-1};

extern "C" void WakeOnSignal(int) {
  TerminalKeyboard::Wake(gWakeFd.load());
}

TEST(TerminalKeyboard, SignalHandlerWakeEndsTheNextWait) {
  Pty pty;
  TerminalKeyboard keyboard(pty.Slave());
  gWakeFd.store(keyboard.WakeFd());
  struct sigaction action {};
  action.sa_handler = WakeOnSignal;
  struct sigaction previous {};
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);
  ::raise(SIGUSR1);
  BackgroundWait wait(keyboard);
  EXPECT_TRUE(wait.Ended(5s));
  ::sigaction(SIGUSR1, &previous, nullptr);
}

// After the end of input a wait must block on the wake pipe alone, not return at once.
void ExpectWaitsBlockOnlyOnTheWakePipe(TerminalKeyboard& keyboard) {
  EXPECT_FALSE(keyboard.KeyWaiting());
  EXPECT_TRUE(keyboard.InputEnded());
  for (int round = 0; round < 2; ++round) {
    BackgroundWait wait(keyboard);
    EXPECT_FALSE(wait.Ended(50ms));
    TerminalKeyboard::Wake(keyboard.WakeFd());
    EXPECT_TRUE(wait.Ended(5s));
  }
  const auto answers = keyboard.AskTerminal(20ms);
  EXPECT_FALSE(answers.cursor);
  EXPECT_FALSE(answers.keyEventReports);
}

TEST(TerminalKeyboard, HangUpEndsInputWithoutSpinning) {
  Pty pty;
  TerminalKeyboard keyboard(pty.Slave());
  pty.Type("ab\x1b");
  EXPECT_EQ(keyboard.ReadKey(), Keys("a")[0]);
  pty.CloseMaster();        // the slave now reads EIO
  keyboard.WaitForInput();  // the hang-up ends the wait at once and is read
  // What came before the end is kept; nothing can follow the ESC any more, so it is a key.
  EXPECT_EQ(TakeAll(keyboard), (std::vector<PcKey>{Keys("b")[0], {27, 0x01}}));
  ExpectWaitsBlockOnlyOnTheWakePipe(keyboard);
}

TEST(TerminalKeyboard, EndOfFileEndsInputWithoutSpinning) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  TerminalKeyboard keyboard(fds[0]);
  WriteAll(fds[1], "z");
  ::close(fds[1]);
  EXPECT_EQ(keyboard.ReadKey(), Keys("z")[0]);
  ExpectWaitsBlockOnlyOnTheWakePipe(keyboard);
  ::close(fds[0]);
}

// The terminal gone, in each form the keyboard meets it: the hang-up action runs once (in the
// program it ends the process, as SIGHUP does, so no wait for a key that cannot come).
TEST(TerminalKeyboard, TerminalGoneRunsTheHangUpActionOnce) {
  struct Case {
    const char* name;
    bool pty;  // a pseudo-terminal whose other side closes (EIO, POLLHUP), else a pipe (EOF)
  };
  for (const Case& c : {Case{"hang-up", true}, Case{"end of file", false}}) {
    Pty pty;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    TerminalKeyboard keyboard(c.pty ? pty.Slave() : fds[0]);
    int hangUps = 0;
    keyboard.SetHangUpAction([&] { ++hangUps; });
    if (c.pty) pty.Type("a");
    EXPECT_EQ(keyboard.KeyWaiting(), c.pty) << c.name;
    EXPECT_EQ(hangUps, 0) << c.name;
    if (c.pty) {
      EXPECT_EQ(keyboard.ReadKey(), Keys("a")[0]);
      pty.CloseMaster();
    }
    ::close(fds[1]);
    keyboard.WaitForInput();  // a wait sees the terminal gone at once
    EXPECT_FALSE(keyboard.KeyWaiting()) << c.name;
    EXPECT_EQ(hangUps, 1) << c.name;
    EXPECT_FALSE(keyboard.KeyWaiting()) << c.name;
    EXPECT_EQ(hangUps, 1) << c.name;
    ::close(fds[0]);
  }
}

TEST(TerminalKeyboard, HeadlessHasNoKeysAndWaitsOnTheWakePipe) {
  TerminalKeyboard keyboard(-1);
  bool hungUp = false;
  keyboard.SetHangUpAction([&] { hungUp = true; });  // no terminal is no hang-up
  ExpectWaitsBlockOnlyOnTheWakePipe(keyboard);
  EXPECT_FALSE(hungUp);
}

}  // namespace
}  // namespace renfold::host::linux_host

namespace renfold::host::linux_host {
namespace {

TEST(TerminalKeyboard, ConsoleKeycodesAfterTheBytesTypedBeforeTheSwitch) {
  Pty pty;
  TerminalKeyboard keyboard(pty.Slave());
  pty.Type("ab");
  keyboard.TakeInTypedBytes();
  ConsoleKeyboardMode mode;  // not taken: a pseudo-terminal has no keyboard mode
  ConsoleKeySource source(pty.Slave(), mode, test::GermanKeymap());
  keyboard.UseConsoleKeys(&source);
  // z and u umlaut of the German layout, then a release of a key pressed before.
  pty.Type(test::Tap(21) + test::Tap(26) + test::Release(28));
  std::vector<PcKey> expected = Keys("ab");
  expected.push_back({'z', 0x15});
  expected.push_back({0x81, 0x1A});
  std::vector<PcKey> got;
  while (got.size() < expected.size()) {
    keyboard.WaitForInput();
    for (const PcKey& key : TakeAll(keyboard)) got.push_back(key);
  }
  EXPECT_EQ(got, expected);
}

TEST(TerminalKeyboard, TheLinuxConsolesPauseFormIsThePauseKey) {
  struct PauseSeen final : KeyWatch {
    WatchVerdict Inspect(const KeyEvent& event) noexcept override {
      if (event.pausePrefix && event.ctrl && event.scan == scan::kNumLock) ++count;
      return WatchVerdict::PassOn;
    }
    int count = 0;
  } watch;
  for (const bool console : {true, false}) {
    Pty pty;
    TerminalKeyboard keyboard(pty.Slave());
    if (console) keyboard.KnowLinuxConsole();
    keyboard.SetWatch(&watch);
    watch.count = 0;
    pty.Type("\x1b[Pa");
    EXPECT_EQ(TakeAll(keyboard).size(), console ? 1U : 2U);  // elsewhere Del and a
    EXPECT_EQ(watch.count, console ? 1 : 0);
    keyboard.SetWatch(nullptr);
  }
}

}  // namespace
}  // namespace renfold::host::linux_host
