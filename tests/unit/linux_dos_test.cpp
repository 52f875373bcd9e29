#include "console/host/linux/linux_dos.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/latin1_locale.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/unit/child_process.h"

namespace renfold::host::linux_host {
namespace {

using test::ScopedEnv;

namespace fs = std::filesystem;

LinuxDos MakeDos(const std::vector<const char*>& argv) {
  return LinuxDos(static_cast<int>(argv.size()), argv.data(), {});
}

TEST(CommandTail, JoinsTheArgumentsWithSingleBlanks) {
  EXPECT_EQ(MakeCommandTail({}, true), "");
  EXPECT_EQ(MakeCommandTail({"c:\\games\\cards"}, true), "c:\\games\\cards");
  EXPECT_EQ(MakeCommandTail({"c:\\my", "games", " x"}, true), "c:\\my games  x");
}

TEST(CommandTail, ConvertsUtf8ToCodePage437) {
  EXPECT_EQ(MakeCommandTail({"c:\\b\xC3\xBC"
                             "cher"},
                            true),
            "c:\\b\x81"
            "cher");
  // A character that code page 437 lacks, or a byte that is no character, is a '?': never
  // dropped, so that 'c:\<euro>x' cannot name C:\X.
  const std::pair<const char*, const char*> marked[] = {
      {"c:\\\xE2\x82\xACx", "c:\\?x"},  // the euro sign
      {"a\xFF"
       "b",
       "a?b"},          // a byte that starts nothing
      {"a\xC3", "a?"},  // cut short at the end
      {"\xC3"
       "b",
       "?b"},  // broken off by the next character
      {"\xE2\x82"
       "\xC3\xBC",
       "?\x81"},              // broken off by the next one, which stays
      {"\xC0\xAF", "??"},     // an overlong form
      {"\xED\xA0\x80", "?"},  // a surrogate
  };
  for (const auto& [argument, tail] : marked) {
    EXPECT_EQ(MakeCommandTail({argument}, true), tail) << argument;
  }
  EXPECT_EQ(MakeCommandTail({"c:\\b\xFC"
                             "cher"},
                            false),
            "c:\\b\xFC"
            "cher");  // as it is
}

TEST(CommandTail, ConvertsTheLocalesSingleByteCharactersToCodePage437) {
  HighByteCharacters latin1{};
  for (std::size_t i = 0; i < latin1.size(); ++i) latin1[i] = static_cast<char32_t>(0x80 + i);
  EXPECT_EQ(MakeCommandTail({"c:\\caf\xE9", "\xFC"}, false, latin1), "c:\\caf\x82 \x81");
  EXPECT_EQ(MakeCommandTail({"\xA4\xB1x"}, false, latin1), "?\xF1x");  // no currency sign
  HighByteCharacters holes{};  // a byte that is no character is a '?'
  EXPECT_EQ(MakeCommandTail({"a\xE9"}, false, holes), "a?");
  EXPECT_EQ(MakeCommandTail({"\xC3\xBC"}, true, latin1), "\x81");  // UTF-8 goes first
}

TEST(CommandTail, FromALatin1Locale) {
  const test::Latin1Locale locale;
  ASSERT_TRUE(locale.Made()) << "localedef failed: tools/test-all installs the package locales";
  const ScopedEnv path("LOCPATH", locale.Folder().c_str());
  const ScopedEnv lcAll("LC_ALL", test::Latin1Locale::kName);
  EXPECT_EQ(MakeDos({"renfold", "c:\\caf\xE9"}).CommandTail(), "c:\\caf\x82");
}

TEST(CommandTail, IsCutTo126BytesAfterConversion) {
  EXPECT_EQ(MakeCommandTail({std::string(200, 'A')}, true), std::string(126, 'A'));
  EXPECT_EQ(MakeCommandTail({std::string(126, 'A')}, true), std::string(126, 'A'));
  std::string umlauts;
  for (int i = 0; i < 100; ++i) umlauts += "\xC3\xBC";  // 200 bytes, 100 characters
  EXPECT_EQ(MakeCommandTail({umlauts}, true), std::string(100, '\x81'));
  EXPECT_EQ(MakeCommandTail({umlauts, umlauts}, true),
            std::string(100, '\x81') + ' ' + std::string(25, '\x81'));
  EXPECT_EQ(MakeCommandTail({umlauts}, false).size(), 126u);
}

TEST(CommandTail, TakenFromTheArgumentsAfterTheProgramName) {
  const ScopedEnv lcAll("LC_ALL", "C.UTF-8");
  EXPECT_EQ(MakeDos({"renfold", "c:\\b\xC3\xBC", "x"}).CommandTail(), "c:\\b\x81 x");
  EXPECT_EQ(MakeDos({"renfold"}).CommandTail(), "");
  const ScopedEnv plain("LC_ALL", "C");
  EXPECT_EQ(MakeDos({"renfold", "c:\\b\xC3\xBC"}).CommandTail(), "c:\\b\xC3\xBC");
}

TEST(IsConsole, PipesFilesAndOtherDevicesAreNot) {
  std::array<int, 2> ends{};
  ASSERT_EQ(::pipe(ends.data()), 0);
  const OwnedFd readEnd(ends[0]);
  const OwnedFd writeEnd(ends[1]);
  const OwnedFd file(::open(fs::temp_directory_path().c_str(), O_TMPFILE | O_RDWR, 0600));
  const OwnedFd null(::open("/dev/null", O_RDWR));
  for (const int fd : {readEnd.Get(), writeEnd.Get(), file.Get(), null.Get(), -1}) {
    EXPECT_FALSE(IsControllingTerminal(fd)) << fd;
  }
}

// Runs the checks in a child that has the pseudo-terminal as its controlling terminal.
TEST(IsConsole, OnlyTheControllingTerminal) {
  const OwnedFd master(::posix_openpt(O_RDWR | O_NOCTTY));
  ASSERT_TRUE(master.Valid());
  ASSERT_EQ(::grantpt(master.Get()), 0);
  ASSERT_EQ(::unlockpt(master.Get()), 0);
  const std::string slavePath = ::ptsname(master.Get());
  {
    // Not the controlling terminal of this process.
    const OwnedFd slave(::open(slavePath.c_str(), O_RDWR | O_NOCTTY));
    EXPECT_FALSE(IsControllingTerminal(slave.Get()));
  }
  EXPECT_TRUE(test::Passed(test::RunChild([&]() -> std::string {
    ::setsid();
    const int slave = ::open(slavePath.c_str(), O_RDWR);  // becomes the controlling terminal
    ::dup2(slave, 0);
    LinuxDos dos(0, nullptr, {});
    CHILD_CHECK(IsControllingTerminal(slave));
    CHILD_CHECK(dos.IsConsole(0));
    CHILD_CHECK(!IsControllingTerminal(master.Get()));  // a master is not the terminal
    return {};
  })));
}

// Puts a descriptor in place of a standard one for a scope.
class Redirect {
 public:
  Redirect(int target, int replacement) : target_(target), saved_(::dup(target)) {
    ::dup2(replacement, target);
  }
  ~Redirect() { ::dup2(saved_.Get(), target_); }
  Redirect(const Redirect&) = delete;
  Redirect& operator=(const Redirect&) = delete;

 private:
  int target_;
  OwnedFd saved_;
};

std::string ReadAll(int fd) {
  std::string out;
  std::array<char, 256> buffer{};
  ssize_t got = 0;
  while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) {
    out.append(buffer.data(), static_cast<std::size_t>(got));
  }
  return out;
}

TEST(Handles, StandardInputByteByByteAndStandardOutput) {
  LinuxDos dos = MakeDos({"renfold"});
  std::array<int, 2> in{};
  ASSERT_EQ(::pipe(in.data()), 0);
  OwnedFd inRead(in[0]);
  OwnedFd inWrite(in[1]);
  ASSERT_EQ(::write(inWrite.Get(), "y\r", 2), 2);
  inWrite.Reset();
  {
    const Redirect stdinFromPipe(0, inRead.Get());
    EXPECT_EQ(dos.ReadStdinByte().byte, std::optional<std::uint8_t>('y'));
    EXPECT_EQ(dos.ReadStdinByte().byte, std::optional<std::uint8_t>('\r'));
    EXPECT_EQ(dos.ReadStdinByte(), StdinByte{});
  }
  std::array<int, 2> out{};
  ASSERT_EQ(::pipe(out.data()), 0);
  OwnedFd outRead(out[0]);
  OwnedFd outWrite(out[1]);
  bool wrote = false;
  {
    const Redirect stdoutToPipe(1, outWrite.Get());
    wrote = dos.Write(kStdout, "text\r\n");
    dos.PlainOutput('*');
    // Gathered, in order, and written in one piece.
    pollfd nothingYet{outRead.Get(), POLLIN, 0};
    EXPECT_EQ(::poll(&nothingYet, 1, 0), 0);
    dos.FlushOutput();
  }
  outWrite.Reset();
  EXPECT_TRUE(wrote);
  EXPECT_EQ(ReadAll(outRead.Get()), "text\r\n*");
  EXPECT_FALSE(dos.Write(2, "x"));  // no such handle
}

// A folder on PATH with stand-in spoolers.
class Spooler : public ::testing::Test {
 protected:
  // Copies its input to <name>.out, which appears whole once the input has ended.
  static constexpr const char* kCopy = "/bin/cat > \"$0.part\" && /bin/mv \"$0.part\" \"$0.out\"";

  void SetUp() override { path_.emplace("PATH", dir_.c_str()); }
  void TearDown() override { path_.reset(); }
  void Program(const std::string& name, const std::string& body) const {
    const fs::path file = dir_ / name;
    std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(file, fs::perms::owner_all);
  }
  // The file once it is there (the printer is closed without waiting for the spooler), or "".
  std::string WhenWritten(const std::string& file) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(dir_ / file) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::ifstream in(dir_ / file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::string Printed(const std::string& name) const { return WhenWritten(name + ".out"); }
  bool Started(const std::string& name) const {
    return fs::exists(dir_ / (name + ".part")) || fs::exists(dir_ / (name + ".out"));
  }

  const test::TempDir temp_{"renfold-spool"};
  const fs::path& dir_ = temp_.Path();
  std::optional<ScopedEnv> path_;
};

TEST_F(Spooler, TheCopyGoesToLp) {
  Program("lp", kCopy);
  Program("lpr", kCopy);
  LinuxDos dos = MakeDos({"renfold"});
  EXPECT_EQ(dos.WritePrinter("LINE\r\n").end, PrinterWrite::End::Done);
  EXPECT_EQ(dos.WritePrinter("MORE\r\n").end, PrinterWrite::End::Done);
  dos.ClosePrinter();
  EXPECT_EQ(Printed("lp"), "LINE\r\nMORE\r\n");
  EXPECT_FALSE(Started("lpr"));
}

TEST_F(Spooler, ElseToLpr) {
  Program("lpr", kCopy);
  LinuxDos dos = MakeDos({"renfold"});
  EXPECT_EQ(dos.WritePrinter("LINE\r\n").end, PrinterWrite::End::Done);
  dos.ClosePrinter();
  EXPECT_EQ(Printed("lpr"), "LINE\r\n");
}

TEST_F(Spooler, NoSpoolerFails) {
  LinuxDos dos = MakeDos({"renfold"});
  EXPECT_EQ(dos.WritePrinter("LINE\r\n").end, PrinterWrite::End::Failed);
}

TEST_F(Spooler, ASpoolerThatStopsReadingFails) {
  // The spooler reads nothing and ends (with a failure) only when the test tells it, once the
  // first write has filled its pipe.
  const fs::path go = dir_ / "lp.go";
  ASSERT_EQ(::mkfifo(go.c_str(), 0600), 0);
  Program("lp", "read go < \"$0.go\"; exit 1");
  struct sigaction ignore {};
  struct sigaction old {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &old), 0);
  LinuxDos dos = MakeDos({"renfold"});
  // More than a pipe holds, so the write fills it, and the wait ends when the spooler has gone.
  const std::string copy(1 << 20, 'x');
  const PrinterWrite first = dos.WritePrinter(copy);
  EXPECT_EQ(first.end, PrinterWrite::End::Full);
  std::ofstream(go) << "\n";
  EXPECT_EQ(dos.AwaitPrinter(), PrinterWaitEnd::Room);
  EXPECT_EQ(dos.WritePrinter(std::string_view(copy).substr(first.written)).end,
            PrinterWrite::End::Failed);
  ::sigaction(SIGPIPE, &old, nullptr);
}

// Switching the copy off never waits for the spooler (here one that goes on after its input has
// ended); a spooler that has ended is reaped at the next use of the printer.
TEST_F(Spooler, TheCopyIsClosedWithoutWaitingAndTheEndedSpoolerReaped) {
  Program("lp",
          std::string(kCopy) +
              " && echo $$ > \"$0.part\" && /bin/mv \"$0.part\" \"$0.pid\" && exec /bin/sleep 30");
  LinuxDos dos = MakeDos({"renfold"});
  EXPECT_EQ(dos.WritePrinter("LINE\r\n").end, PrinterWrite::End::Done);
  dos.ClosePrinter();
  const std::string pidText = WhenWritten("lp.pid");
  ASSERT_FALSE(pidText.empty()) << "the spooler did not see the end of its input";
  const auto spooler = static_cast<pid_t>(std::stol(pidText));
  EXPECT_EQ(Printed("lp"), "LINE\r\n");
  // Still running, and not reaped.
  siginfo_t state{};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(spooler), &state, WEXITED | WNOHANG | WNOWAIT), 0);
  EXPECT_EQ(state.si_pid, 0) << "the spooler ended before the printer was closed";

  ::kill(spooler, SIGKILL);
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(spooler), &state, WEXITED | WNOWAIT), 0);
  dos.ClosePrinter();
  EXPECT_EQ(::waitid(P_PID, static_cast<id_t>(spooler), &state, WEXITED | WNOHANG), -1)
      << "the ended spooler was not reaped";
  EXPECT_EQ(errno, ECHILD);
}

TEST(Terminate, RunsTheHookThenExitsWithTheStatus) {
  for (const std::optional<int> status : {std::optional<int>(3), std::optional<int>()}) {
    std::array<int, 2> ends{};
    ASSERT_EQ(::pipe(ends.data()), 0);
    OwnedFd readEnd(ends[0]);
    OwnedFd writeEnd(ends[1]);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int hookFd = writeEnd.Get();
      LinuxDos dos(0, nullptr, [hookFd] { (void)!::write(hookFd, "h", 1); });
      dos.Terminate(status);
    }
    writeEnd.Reset();
    int exitStatus = 0;
    ASSERT_EQ(::waitpid(child, &exitStatus, 0), child);
    ASSERT_TRUE(WIFEXITED(exitStatus));
    EXPECT_EQ(WEXITSTATUS(exitStatus), status.value_or(0));
    EXPECT_EQ(ReadAll(readEnd.Get()), "h");
  }
}

}  // namespace
}  // namespace renfold::host::linux_host
