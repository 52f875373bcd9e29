// --help and --version: the text on standard output, status 0, the terminal left untouched; any
// other command tail, those words included, is the dialogue's.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "injected_run.h"
#include "program_support.h"
#include "pty_terminal.h"
#include "redirected_run.h"
#include "strace_launch.h"
#include "unique_fd.h"

namespace renfold::test {
namespace {

const std::string kBannerStart = "RENFOLD Directory Renaming Utility - Version ";

// What a reply to one request must hold, beyond being plain text.
struct RequestCase {
  const char* name;
  const char* word;
  // The whole text, or (when empty) the checks of the usage text.
  std::string (*exactText)(std::string_view program);
};
void PrintTo(const RequestCase& request, std::ostream* out) {
  *out << request.word;
}

std::string VersionText(std::string_view program) {
  return std::string(program) + " " + RENFOLD_VERSION + "\n";
}

const RequestCase kRequests[] = {
    {"Help", "--help", nullptr},
    {"Version", "--version", &VersionText},
};

// Printable ASCII lines of at most 79 columns (they fit an 80-column terminal without touching
// its last column), each ended by a line feed: no escape sequence, no carriage return, nothing a
// terminal would act on.
testing::AssertionResult PlainText(const std::string& text) {
  if (text.empty() || text.back() != '\n') {
    return testing::AssertionFailure() << "does not end with a line feed: " << text;
  }
  std::size_t column = 0;
  for (const char c : text) {
    if (c == '\n') {
      column = 0;
      continue;
    }
    if (c < ' ' || c > '~') {
      return testing::AssertionFailure()
             << "holds byte " << static_cast<int>(static_cast<unsigned char>(c)) << ": " << text;
    }
    if (++column > 79) return testing::AssertionFailure() << "a line is over 79 columns: " << text;
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult IsUsage(const std::string& text, std::string_view program) {
  const std::string first = "Usage: " + std::string(program) + " [DRIVE:\\PATH]\n";
  if (text.rfind(first, 0) != 0) return testing::AssertionFailure() << "first line: " << text;
  std::vector<std::string> needed = {"       " + std::string(program) + " --help | --version\n",
                                     "C:  the directory the program was started in",
                                     "Z:  the root of the file system",
                                     "The new name is made a DOS\nname",
                                     "Ctrl-C                  quits\n",
                                     "read from it, one per line.",
                                     "Exit status: 0 whenever the dialogue ends",
                                     "The manual: man " + std::string(program) + "\n"};
  const bool shared = program == "renfold-shared";
  if (shared) needed.emplace_back("loaded from the private library librenfold-console.so.1.\n");
  for (const std::string& part : needed) {
    if (text.find(part) == std::string::npos) {
      return testing::AssertionFailure() << "lacks \"" << part << "\": " << text;
    }
  }
  // The new name is not refused for not being a DOS name, and only the shared build has a library.
  for (const char* wrong : {"must be", "one a line"}) {
    if (text.find(wrong) != std::string::npos) {
      return testing::AssertionFailure() << "holds \"" << wrong << "\": " << text;
    }
  }
  if (!shared && text.find("library") != std::string::npos) {
    return testing::AssertionFailure() << "names a library: " << text;
  }
  return testing::AssertionSuccess();
}

std::string Expected(const RequestCase& request, std::string_view program) {
  return request.exactText != nullptr ? request.exactText(program) : std::string();
}

testing::AssertionResult IsReply(const RequestCase& request, std::string_view program,
                                 const std::string& text) {
  const testing::AssertionResult plain = PlainText(text);
  if (!plain) return plain;
  if (request.exactText == nullptr) return IsUsage(text, program);
  if (text == Expected(request, program)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "got \"" << text << "\"";
}

// The terminal's bytes as they arrive when the program writes the text there (output
// processing turns each line feed into CR LF).
std::string OnTerminal(const std::string& text) {
  std::string bytes;
  for (const char c : text) {
    if (c == '\n') bytes.push_back('\r');
    bytes.push_back(c);
  }
  return bytes;
}

class InfoRequestTest : public testing::TestWithParam<std::tuple<std::string_view, RequestCase>> {
 protected:
  std::string_view Program() const { return std::get<0>(GetParam()); }
  const RequestCase& Request() const { return std::get<1>(GetParam()); }
  TempDir dir_;
};

TEST_P(InfoRequestTest, WritesTheTextToAFileAndLeavesTheTerminalAlone) {
  RedirectedRun run({ProgramLaunch(Program(), dir_.Path(), {Request().word}, DefaultEnvironment()),
                     std::nullopt, true});
  // Ends by itself: no key wait.
  ASSERT_TRUE(run.Terminal().WaitForExit());
  EXPECT_EQ(run.Terminal().Exit(), ExitStatus::Code(0));
  EXPECT_TRUE(IsReply(Request(), Program(), run.Output()));
  // No terminal set-up: not one byte to the terminal, its modes as they were.
  EXPECT_EQ(run.Terminal().Received(), "");
  EXPECT_TRUE(ModesAsBefore(run.Terminal()));
}

TEST_P(InfoRequestTest, WritesOnlyTheTextToTheTerminal) {
  RedirectedRun run({ProgramLaunch(Program(), dir_.Path(), {Request().word}, DefaultEnvironment()),
                     std::nullopt, false});
  ASSERT_TRUE(run.Terminal().WaitForExit());
  EXPECT_EQ(run.Terminal().Exit(), ExitStatus::Code(0));
  const std::string& received = run.Terminal().Received();
  EXPECT_EQ(received.find('\x1b'), std::string::npos) << received;
  std::string text = received;
  std::erase(text, '\r');
  EXPECT_TRUE(IsReply(Request(), Program(), text));
  EXPECT_EQ(received, OnTerminal(text));
  EXPECT_TRUE(ModesAsBefore(run.Terminal()));
}

TEST_P(InfoRequestTest, AWriteFailureIsReportedWithStatusOne) {
  UniqueFd full(open("/dev/full", O_WRONLY | O_CLOEXEC));
  ASSERT_TRUE(full.Valid());
  Launch launch = ProgramLaunch(Program(), dir_.Path(), {Request().word}, DefaultEnvironment());
  launch.stdoutFd = full.Get();
  PtyTerminal terminal;
  terminal.Start(launch);
  ASSERT_TRUE(terminal.WaitForExit());
  EXPECT_EQ(terminal.Exit(), ExitStatus::Code(1));
  // The message goes to standard error, here the terminal.
  EXPECT_EQ(terminal.Received(),
            std::string(Program()) + ": write error: No space left on device\r\n");
}

// A write that takes no byte (made so by strace) is a failure too, not progress to be tried
// again for ever.
TEST_P(InfoRequestTest, AWriteThatTakesNoByteIsAFailure) {
  const std::filesystem::path output = dir_.Path() / "stdout";
  UniqueFd file(open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  ASSERT_TRUE(file.Valid());
  // This run ends by returning from main, where the sanitizer build's leak check would run; it
  // cannot run under strace (ptrace) and would add its own complaint to standard error.
  std::vector<std::string> environment = DefaultEnvironment();
  environment.emplace_back("ASAN_OPTIONS=detect_leaks=0");
  Launch launch = ProgramLaunch(Program(), dir_.Path(), {Request().word}, environment);
  launch.stdoutFd = file.Get();
  PtyTerminal terminal;
  terminal.Start(
      UnderStrace(launch, {{{"write", "retval=0", ""}}, {output}}, dir_.Path() / "trace"));
  ASSERT_TRUE(terminal.WaitForExit(kTracedWait));
  EXPECT_EQ(terminal.Exit(), ExitStatus::Code(1));
  EXPECT_EQ(terminal.Received(), std::string(Program()) + ": write error: Input/output error\r\n");
  EXPECT_TRUE(InjectedInto(dir_.Path() / "trace", {"^write\\(1, \"Usage|^write\\(1, \"renfold"}));
}

INSTANTIATE_TEST_SUITE_P(Programs, InfoRequestTest,
                         testing::Combine(testing::ValuesIn(kPrograms),
                                          testing::ValuesIn(kRequests)),
                         ProgramAndCaseName());

// Command tails that are not exactly one of the two words.
struct OtherTailCase {
  const char* name;
  std::vector<std::string> args;
};
void PrintTo(const OtherTailCase& tail, std::ostream* out) {
  *out << tail.name;
}

const OtherTailCase kOtherTails[] = {
    {"HelpAndMore", {"--help", "c:\\games"}},
    {"SomethingBeforeHelp", {"c:\\games", "--help"}},
    {"BothWords", {"--version", "--help"}},
    {"UpperCase", {"--HELP"}},
    {"ShortForm", {"-h"}},
    {"LeadingBlank", {" --version"}},
    {"LongerWord", {"--versions"}},
};

class OtherTailTest : public testing::TestWithParam<std::tuple<std::string_view, OtherTailCase>> {
 protected:
  TempDir dir_;
};

// The dialogue starts: the banner, then (no drive in the tail, no input) the end of the input.
TEST_P(OtherTailTest, StartsTheDialogue) {
  RedirectedRun run({ProgramLaunch(std::get<0>(GetParam()), dir_.Path(),
                                   std::get<1>(GetParam()).args, DefaultEnvironment()),
                     "", true});
  ASSERT_TRUE(run.Terminal().WaitForExit());
  EXPECT_EQ(run.Terminal().Exit(), ExitStatus::Code(0));
  const std::string output = run.Output();
  EXPECT_EQ(output.rfind(kBannerStart + RENFOLD_VERSION + "\r\n", 0), 0U) << output;
  EXPECT_NE(output.find("Input past end of file"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Programs, OtherTailTest,
                         testing::Combine(testing::ValuesIn(kPrograms),
                                          testing::ValuesIn(kOtherTails)),
                         ProgramAndCaseName());

}  // namespace
}  // namespace renfold::test
