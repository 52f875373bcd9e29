// The printer copy's writes to a spooler that takes nothing: a write takes what the pipe holds
// without waiting, the wait for more is the program's one wait, which a signal or a key ends at
// once, and it fails once the spooler has taken nothing for the stall limit, which counts only
// the waiting since the last byte taken.
#include "console/host/linux/print_spooler.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "console/host/linux/input_wait.h"
#include "console/host/linux/printer_stall.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/unit/child_process.h"

namespace renfold::host::linux_host {
namespace {

using namespace std::chrono_literals;

namespace fs = std::filesystem;

TEST(PrinterStall, CountsTheWaitingSinceTheLastByteTaken) {
  PrinterStall stall(100ms);
  EXPECT_EQ(stall.LeftMs(), 100);
  stall.Waited(60ms);
  EXPECT_FALSE(stall.Exceeded());
  EXPECT_EQ(stall.LeftMs(), 40);
  stall.Progress();  // a slow printer: the time starts again
  EXPECT_EQ(stall.LeftMs(), 100);
  stall.Waited(60ms);
  stall.Waited(39500us);
  EXPECT_FALSE(stall.Exceeded());
  EXPECT_EQ(stall.LeftMs(), 1);  // rounded up: a wait that runs out has used the time up
  stall.Waited(500us);
  EXPECT_TRUE(stall.Exceeded());
  EXPECT_EQ(stall.LeftMs(), 0);
}

// A spooler on PATH that reads nothing while the test holds a lock, then takes the rest.
class StalledSpooler : public testing::Test {
 protected:
  void SetUp() override {
    const fs::path hold = dir_.Path() / "hold";
    hold_ = ::open(hold.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(hold_, 0);
    ASSERT_EQ(::flock(hold_, LOCK_EX), 0);
    const fs::path lp = dir_.Path() / "lp";
    std::ofstream(lp) << "#!/bin/sh\n/usr/bin/flock '" << hold.string()
                      << "' /bin/true; exec /bin/cat > /dev/null\n";
    fs::permissions(lp, fs::perms::owner_all);
    path_.emplace("PATH", dir_.Path().c_str());
  }
  // Lets the spooler go on, so that it ends once the writer's end of its pipe is closed.
  void TearDown() override {
    path_.reset();
    if (hold_ >= 0) ::close(hold_);
  }

  const test::TempDir dir_{"renfold-stalled"};
  int hold_ = -1;
  std::optional<test::ScopedEnv> path_;
};

// More than any pipe holds at first.
const std::string kCopy(std::size_t{1} << 20, 'x');

// Each case runs in a child with a time limit: a wait that never ended would fail the test
// instead of hanging it.
TEST_F(StalledSpooler, TheWriteTakesWhatThePipeHoldsWithoutWaiting) {
  EXPECT_TRUE(test::Passed(test::RunChild(
      []() -> std::string {
        PrintSpooler spooler(60s);
        const PrinterWrite first = spooler.Write(kCopy);
        CHILD_CHECK(first.end == PrinterWrite::End::Full);
        CHILD_CHECK(first.written > 0 && first.written < kCopy.size());
        const PrinterWrite more = spooler.Write(std::string_view(kCopy).substr(first.written));
        CHILD_CHECK(more == (PrinterWrite{0, PrinterWrite::End::Full}));
        return {};
      },
      20s)));
}

TEST_F(StalledSpooler, ASignalEndsTheWaitAtOnce) {
  EXPECT_TRUE(test::Passed(test::RunChild(
      []() -> std::string {
        InputWait wait;
        PrintSpooler spooler(60s);
        spooler.WaitIn(&wait);
        CHILD_CHECK(spooler.Write(kCopy).end == PrinterWrite::End::Full);
        InputWait::Wake(wait.WakeFd());  // as a handler does
        CHILD_CHECK(spooler.Await() == PrinterWaitEnd::Interrupted);
        return {};
      },
      20s)));
}

TEST_F(StalledSpooler, AKeyEndsTheWaitOnceTakenIn) {
  EXPECT_TRUE(test::Passed(test::RunChild(
      []() -> std::string {
        std::array<int, 2> keys{};
        CHILD_CHECK(::pipe2(keys.data(), O_CLOEXEC) == 0);  // the spooler gets no end of it
        CHILD_CHECK(::write(keys[1], "k", 1) == 1);
        InputWait wait;
        PrintSpooler spooler(300ms);
        spooler.WaitIn(&wait);
        int takenIn = 0;
        bool keysGoOn = true;
        spooler.WatchKeys(keys[0], [&] {
          ++takenIn;
          char key = 0;
          return ::read(keys[0], &key, 1) == 1 && keysGoOn;
        });
        CHILD_CHECK(spooler.Write(kCopy).end == PrinterWrite::End::Full);
        CHILD_CHECK(spooler.Await() == PrinterWaitEnd::Interrupted && takenIn == 1);
        // Keys that can come no more (the terminal has ended) are not watched any longer,
        // though their descriptor stays ready: the spooler that takes nothing then fails.
        CHILD_CHECK(::write(keys[1], "k", 1) == 1);
        keysGoOn = false;
        CHILD_CHECK(spooler.Await() == PrinterWaitEnd::Interrupted && takenIn == 2);
        ::close(keys[1]);  // ready for ever: the end of the input
        CHILD_CHECK(spooler.Await() == PrinterWaitEnd::Failed);
        CHILD_CHECK(takenIn == 2);
        return {};
      },
      20s)));
}

// The limit counts the waiting since the last byte taken: the waits before it add up, what the
// program does between them does not count, and a failed job is closed (the next write starts a
// new spooler, which gets the whole limit again).
TEST_F(StalledSpooler, ASpoolerThatTakesNothingForTheLimitFails) {
  EXPECT_TRUE(test::Passed(test::RunChild(
      []() -> std::string {
        InputWait wait;
        PrintSpooler spooler(200ms);
        spooler.WaitIn(&wait);
        CHILD_CHECK(spooler.Write(kCopy).end == PrinterWrite::End::Full);
        InputWait::Wake(wait.WakeFd());
        CHILD_CHECK(spooler.Await() == PrinterWaitEnd::Interrupted);
        CHILD_CHECK(spooler.Await() == PrinterWaitEnd::Failed);
        const PrinterWrite next = spooler.Write(kCopy);
        CHILD_CHECK(next.end == PrinterWrite::End::Full && next.written > 0);
        return {};
      },
      20s)));
}

// A slow spooler is no failure: each byte it takes gives the next wait the whole limit again.
TEST_F(StalledSpooler, EachByteTakenStartsTheTimeAgain) {
  const int hold = hold_;
  EXPECT_TRUE(test::Passed(test::RunChild(
      [hold]() -> std::string {
        InputWait wait;
        PrintSpooler spooler(60s);
        spooler.WaitIn(&wait);
        const PrinterWrite first = spooler.Write(kCopy);
        CHILD_CHECK(first.end == PrinterWrite::End::Full);
        // A wait of at least 50 ms, ended by a signal's wake-up: the time the spooler has taken
        // nothing (only at least that much is asked, so the machine's speed cannot fail it).
        std::thread signal([&wait] {
          std::this_thread::sleep_for(50ms);
          InputWait::Wake(wait.WakeFd());
        });
        const PrinterWaitEnd waited = spooler.Await();
        signal.join();
        CHILD_CHECK(waited == PrinterWaitEnd::Interrupted);
        CHILD_CHECK(spooler.WaitLeftMs() <= 60000 - 50);
        // The spooler reads on (the lock is the test's, shared with this child).
        CHILD_CHECK(::flock(hold, LOCK_UN) == 0);
        CHILD_CHECK(spooler.Await() == PrinterWaitEnd::Room);
        const PrinterWrite more = spooler.Write(std::string_view(kCopy).substr(first.written));
        CHILD_CHECK(more.written > 0);
        CHILD_CHECK(spooler.WaitLeftMs() == 60000);
        return {};
      },
      20s)));
}

}  // namespace
}  // namespace renfold::host::linux_host
