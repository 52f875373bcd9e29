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
  BackgroundWait(TerminalKeyboard& keyboard, InputWait& wait)
      : wakeFd_(wait.WakeFd()),
        done_(std::async(std::launch::async, [&k = keyboard] { k.WaitForInput(); })) {}
  BackgroundWait(const BackgroundWait&) = delete;
  BackgroundWait& operator=(const BackgroundWait&) = delete;
  ~BackgroundWait() {
    // Never leave the thread blocked behind a failed expectation.
    while (done_.wait_for(10ms) != std::future_status::ready) {
      InputWait::Wake(wakeFd_);
    }
  }
  bool Ended(std::chrono::milliseconds within) {
    return done_.wait_for(within) == std::future_status::ready;
  }

 private:
  int wakeFd_;
  std::future<void> done_;
};

TEST(TerminalKeyboard, KeysTypedAheadOfTheCursorQueryAreKept) {
  Pty pty;
  InputWait wait;
  TerminalKeyboard keyboard(pty.Slave(), wait);
  // Typed before the query, mixed with the answer, and after it.
  pty.Type(
      "as\x1b[1;5D"
      "\x1b[12;40R"
      "df");
  pty.Type("\x1b[?1;2c");
  keyboard.AskTerminal();
  EXPECT_EQ(pty.Written(), "\x1b[6n\x1b[?u\x1b[c");
  EXPECT_EQ(keyboard.StartPosition(5s), (CellPos{12, 40}));
  EXPECT_FALSE(keyboard.FullKeyReportsOffered());
  auto expected = Keys("as");
  expected.push_back({0, 0x73});  // Ctrl-Left
  for (const PcKey key : Keys("df")) expected.push_back(key);
  EXPECT_EQ(TakeAll(keyboard), expected);
}

TEST(TerminalKeyboard, CursorQueryWithoutAnswerKeepsTheKeys) {
  Pty pty;
  InputWait wait;
  TerminalKeyboard keyboard(pty.Slave(), wait);
  pty.Type("qw");
  keyboard.AskTerminal();
  EXPECT_FALSE(keyboard.StartPosition(20ms));
  EXPECT_FALSE(keyboard.FullKeyReportsOffered());
  EXPECT_EQ(TakeAll(keyboard), Keys("qw"));
  // A late answer is taken, not typed, and changes nothing. Input that comes after a read that
  // took everything is read by the next wait, which ends at once.
  pty.Type(
      "\x1b[12;40R"
      "e");
  keyboard.WaitForInput();
  EXPECT_EQ(TakeAll(keyboard), Keys("e"));
  EXPECT_FALSE(keyboard.StartPosition(20ms));
}

TEST(TerminalKeyboard, FlagsAnswerBeforeTheAttributesMeansFullKeyReports) {
  Pty pty;
  InputWait wait;
  TerminalKeyboard keyboard(pty.Slave(), wait);
  // The answers in order, a key typed among them.
  pty.Type("\x1b[3;7R\x1b[?0ux\x1b[?62;22c");
  keyboard.AskTerminal();
  EXPECT_EQ(keyboard.StartPosition(5s), (CellPos{3, 7}));
  EXPECT_EQ(TakeAll(keyboard), Keys("x"));
  EXPECT_TRUE(keyboard.FullKeyReportsOffered());
}

TEST(TerminalKeyboard, CursorColourAskedBeforeTheAttributesWhenWanted) {
  Pty pty;
  InputWait wait;
  TerminalKeyboard keyboard(pty.Slave(), wait);
  std::vector<std::string> colours;
  keyboard.OnCursorColour([&colours](std::string colour) { colours.push_back(colour); });
  pty.Type("\x1b[3;7Ra\x1b]12;rgb:0000/0000/0000\x1b\\b\x1b[?64;1c");
  keyboard.AskTerminal(true);
  EXPECT_EQ(pty.Written(), "\x1b[6n\x1b[?u\x1b]12;?\x1b\\\x1b[c");
  keyboard.AwaitAnswers(5s);
  EXPECT_EQ(colours, std::vector<std::string>{"rgb:0000/0000/0000"});
  EXPECT_EQ(TakeAll(keyboard), Keys("ab"));
  // Asked no more: another answer of the same form is still never typed.
  pty.Type("\x1b]12;x\x07q");
  keyboard.WaitForInput();
  EXPECT_EQ(TakeAll(keyboard), Keys("q"));
  EXPECT_EQ(colours.size(), 1U);
}

// Every answer comes after the first drawing has given up waiting (a slow link): each is taken
// when it comes and none is typed, the keys among them are kept.
TEST(TerminalKeyboard, AnswersAfterTheWaitAreTakenAndNeverTyped) {
  Pty pty;
  TerminalModes modes(pty.Slave());
  InputWait wait;
  TerminalKeyboard keyboard(pty.Slave(), wait);
  keyboard.TakeFullKeyReportsIn(&modes);
  std::vector<std::string> colours;
  keyboard.OnCursorColour([&colours](std::string colour) { colours.push_back(colour); });
  keyboard.AskTerminal(true);
  EXPECT_EQ(pty.Written(), "\x1b[6n\x1b[?u\x1b]12;?\x1b\\\x1b[c");
  EXPECT_FALSE(keyboard.StartPosition(20ms));
  pty.Type("a");
  EXPECT_EQ(keyboard.ReadKey(), Keys("a")[0]);
  pty.Type("\x1b[5;1Rs\x1b[?0ud\x1b]12;rgb:ffff/0000/0000\x1b\\f\x1b[?62;22cg");
  std::vector<PcKey> got;
  while (got.size() < 4) got.push_back(keyboard.ReadKey());
  EXPECT_EQ(got, Keys("sdfg"));
  EXPECT_EQ(colours, std::vector<std::string>{"rgb:ffff/0000/0000"});
  EXPECT_TRUE(keyboard.FullKeyReportsOffered());
  EXPECT_EQ(pty.Written(), "\x1b[>27u");
  EXPECT_FALSE(keyboard.StartPosition(20ms));  // the drawing went ahead without it
  // Answered: the position's form is a key again (Ctrl-F3 on xterm).
  pty.Type("\x1b[1;5R");
  EXPECT_EQ(keyboard.ReadKey(), (PcKey{0, 0x60}));
}

// The first drawing waits for the position alone: a terminal that answers it but not the
// keyboard flags or the attributes ends the wait with its answer, and one that answers the
// attributes without a position ends it with them. (Each within a bound far above any answer
// here, which the wait must never reach.)
TEST(TerminalKeyboard, ThePositionWaitEndsWithItsAnswerOrTheAttributes) {
  struct Case {
    std::string_view answers;
    std::optional<CellPos> position;
  };
  for (const Case& c : {Case{"\x1b[7;3R", CellPos{7, 3}}, Case{"\x1b[?62;22c", std::nullopt}}) {
    SCOPED_TRACE(testing::PrintToString(c.answers));
    Pty pty;
    InputWait wait;
    TerminalKeyboard keyboard(pty.Slave(), wait);
    keyboard.AskTerminal();
    auto position = std::async(std::launch::async, [&keyboard] {
      return keyboard.StartPosition(std::chrono::minutes(10));
    });
    pty.Type(c.answers);
    ASSERT_EQ(position.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(position.get(), c.position);
  }
}

// Answers still to come at the end are read then, so that they do not reach the shell.
TEST(TerminalKeyboard, StartAnswersUnreadAtTheEndAreNotLeftForTheShell) {
  Pty pty;
  TerminalModes modes(pty.Slave());
  InputWait wait;
  TerminalKeyboard keyboard(pty.Slave(), wait);
  keyboard.TakeFullKeyReportsIn(&modes);
  keyboard.AskTerminal(true);
  EXPECT_FALSE(keyboard.StartPosition(20ms));
  pty.Type("\x1b[5;1R\x1b]12;rgb:ffff/0000/0000\x1b\\\x1b[?62;22c");
  modes.End();
  pty.Type("z");
  EXPECT_EQ(ReadAvailable(pty.Slave()), "z");
}

// A terminal that has answered the position and never answers the attributes (Eterm) has no more
// answers to come: what is typed for the shell after the end stays there.
TEST(TerminalKeyboard, TypingForTheShellStaysWhenNoAnswerCanCome) {
  Pty pty;
  TerminalModes modes(pty.Slave());
  InputWait wait;
  TerminalKeyboard keyboard(pty.Slave(), wait);
  keyboard.TakeFullKeyReportsIn(&modes);
  keyboard.AskTerminal();
  pty.Type("\x1b[5;1R");
  EXPECT_EQ(keyboard.StartPosition(5s), (CellPos{5, 1}));
  pty.Type("ls");
  modes.End();
  EXPECT_EQ(ReadAvailable(pty.Slave()), "ls");
}

TEST(TerminalKeyboard, TakesFullKeyReportsWhenTheFlagsAnswerComesAndDropsLateReportsAtTheEnd) {
  Pty pty;
  TerminalModes modes(pty.Slave());
  InputWait wait;
  TerminalKeyboard keyboard(pty.Slave(), wait);
  keyboard.TakeFullKeyReportsIn(&modes);
  pty.Type("\x1b[?1;2c");
  keyboard.AskTerminal();
  keyboard.AwaitAnswers(5s);
  EXPECT_FALSE(keyboard.FullKeyReportsOffered());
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
  InputWait wait;
  TerminalKeyboard keyboard(pty.Slave(), wait);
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
  InputWait wait;
  TerminalKeyboard keyboard(pty.Slave(), wait);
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
  InputWait wait;
  TerminalKeyboard keyboard(pty.Slave(), wait);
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
  InputWait wait;
  TerminalKeyboard keyboard(pty.Slave(), wait);
  pty.Type("\x1b[P");
  EXPECT_EQ(TakeAll(keyboard), (std::vector<PcKey>{{0, 0x53}}));  // st's Del
  keyboard.ExpectFullKeyReports();
  pty.Type("\x1b[P\x1b[97;1:3u\x1b[98;1;98u");
  keyboard.WaitForInput();
  EXPECT_EQ(TakeAll(keyboard), (std::vector<PcKey>{{0, 0x3B}, {'b', 0x30}}));  // F1, b
}

TEST(TerminalKeyboard, LineFeedsTypedBeforeRawModeAreEnter) {
  Pty pty;
  InputWait wait;
  TerminalKeyboard keyboard(pty.Slave(), wait);
  keyboard.TypedBeforeRawMode(3);
  pty.Type("a\nb\n");
  EXPECT_EQ(TakeAll(keyboard),
            (std::vector<PcKey>{
                {'a', 0x1E}, {13, 0x1C}, {'b', 0x30}, {10, 0x24}}));  // the last one is Ctrl-J
}

TEST(TerminalKeyboard, LoneEscIsAKeyOnceNothingFollows) {
  Pty pty;
  InputWait wait;
  TerminalKeyboard keyboard(pty.Slave(), wait);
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
  InputWait wait;
  TerminalKeyboard keyboard(pty.Slave(), wait);
  RecordingWatch watch;
  keyboard.SetWatch(&watch);
  pty.Type("axb");
  EXPECT_EQ(TakeAll(keyboard), Keys("ab"));
  EXPECT_EQ(watch.seen, (std::vector<std::uint8_t>{'a', 'x', 'b'}));
}

TEST(TerminalKeyboard, DiscardTakesInWhatArrivedAndDropsIt) {
  Pty pty;
  InputWait wait;
  TerminalKeyboard keyboard(pty.Slave(), wait);
  pty.Type("abc");
  keyboard.Discard();
  EXPECT_FALSE(keyboard.KeyWaiting());
  pty.Type("d");
  keyboard.WaitForInput();
  EXPECT_EQ(TakeAll(keyboard), Keys("d"));
}

TEST(TerminalKeyboard, APasteLongerThanOneReadArrivesWhole) {
  Pty pty;
  InputWait wait;
  TerminalKeyboard keyboard(pty.Slave(), wait);
  const std::string paste(600, 'q');
  pty.Type(paste);
  keyboard.WaitForInput();
  EXPECT_EQ(TakeAll(keyboard), std::vector<PcKey>(paste.size(), Keys("q")[0]));
}

TEST(TerminalKeyboard, WakePipeEndsAWaitAndIsDrained) {
  Pty pty;
  InputWait wait;
  TerminalKeyboard keyboard(pty.Slave(), wait);
  {
    BackgroundWait waiting(keyboard, wait);
    InputWait::Wake(wait.WakeFd());
    EXPECT_TRUE(waiting.Ended(5s));
  }
  // The wake-up was used up: the next wait lasts until input comes.
  BackgroundWait waiting(keyboard, wait);
  EXPECT_FALSE(waiting.Ended(50ms));
  pty.Type("k");
  EXPECT_TRUE(waiting.Ended(5s));
  EXPECT_EQ(TakeAll(keyboard), Keys("k"));
}

std::atomic<int> gWakeFd{-1};

extern "C" void WakeOnSignal(int) {
  InputWait::Wake(gWakeFd.load());
}

TEST(TerminalKeyboard, SignalHandlerWakeEndsTheNextWait) {
  Pty pty;
  InputWait wait;
  TerminalKeyboard keyboard(pty.Slave(), wait);
  gWakeFd.store(wait.WakeFd());
  struct sigaction action {};
  action.sa_handler = WakeOnSignal;
  struct sigaction previous {};
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);
  ::raise(SIGUSR1);
  BackgroundWait waiting(keyboard, wait);
  EXPECT_TRUE(waiting.Ended(5s));
  ::sigaction(SIGUSR1, &previous, nullptr);
}

// After the end of input a wait must block on the wake pipe alone, not return at once.
void ExpectWaitsBlockOnlyOnTheWakePipe(TerminalKeyboard& keyboard, InputWait& wait) {
  EXPECT_FALSE(keyboard.KeyWaiting());
  EXPECT_TRUE(keyboard.InputEnded());
  for (int round = 0; round < 2; ++round) {
    BackgroundWait waiting(keyboard, wait);
    EXPECT_FALSE(waiting.Ended(50ms));
    InputWait::Wake(wait.WakeFd());
    EXPECT_TRUE(waiting.Ended(5s));
  }
  keyboard.AskTerminal();
  EXPECT_FALSE(keyboard.StartPosition(20ms));
  EXPECT_FALSE(keyboard.FullKeyReportsOffered());
}

TEST(TerminalKeyboard, HangUpEndsInputWithoutSpinning) {
  Pty pty;
  InputWait wait;
  TerminalKeyboard keyboard(pty.Slave(), wait);
  pty.Type("ab\x1b");
  EXPECT_EQ(keyboard.ReadKey(), Keys("a")[0]);
  pty.CloseMaster();        // the slave now reads EIO
  keyboard.WaitForInput();  // the hang-up ends the wait at once and is read
  // What came before the end is kept; nothing can follow the ESC any more, so it is a key.
  EXPECT_EQ(TakeAll(keyboard), (std::vector<PcKey>{Keys("b")[0], {27, 0x01}}));
  ExpectWaitsBlockOnlyOnTheWakePipe(keyboard, wait);
}

TEST(TerminalKeyboard, EndOfFileEndsInputWithoutSpinning) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  InputWait wait;
  TerminalKeyboard keyboard(fds[0], wait);
  WriteAll(fds[1], "z");
  ::close(fds[1]);
  EXPECT_EQ(keyboard.ReadKey(), Keys("z")[0]);
  ExpectWaitsBlockOnlyOnTheWakePipe(keyboard, wait);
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
    InputWait wait;
    TerminalKeyboard keyboard(c.pty ? pty.Slave() : fds[0], wait);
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
  InputWait wait;
  TerminalKeyboard keyboard(-1, wait);
  bool hungUp = false;
  keyboard.SetHangUpAction([&] { hungUp = true; });  // no terminal is no hang-up
  ExpectWaitsBlockOnlyOnTheWakePipe(keyboard, wait);
  EXPECT_FALSE(hungUp);
}

}  // namespace
}  // namespace renfold::host::linux_host

namespace renfold::host::linux_host {
namespace {

TEST(TerminalKeyboard, ConsoleKeycodesAfterTheBytesTypedBeforeTheSwitch) {
  Pty pty;
  InputWait wait;
  TerminalKeyboard keyboard(pty.Slave(), wait);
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
    InputWait wait;
    TerminalKeyboard keyboard(pty.Slave(), wait);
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
