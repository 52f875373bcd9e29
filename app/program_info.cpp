#include "app/program_info.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "console/host/linux/write_all.h"
#include "dialogue/dialogue_texts.h"

namespace renfold::app {
namespace {

// The version is the banner's; the build gives the project's version, and both must agree.
constexpr std::string_view kVersionWord = "Version ";
constexpr std::string_view kBannerVersion =
    dialogue::text::kTitle.substr(dialogue::text::kTitle.rfind(kVersionWord) + kVersionWord.size());
static_assert(kBannerVersion == RENFOLD_VERSION, "the banner's version is the project's version");

constexpr std::string_view kUsageBody = R"(
Renames one directory in a dialogue on the terminal. It asks for the complete
DOS path of the directory (or takes it from the command line), shows it back
for a yes/no confirmation, asks for the complete path of the new directory
and, after a final yes, renames it.

Drive letters:
  C:  the directory the program was started in
  Z:  the root of the file system
  Every other letter is not a drive.
Names are looked up without regard to case; only DOS names (at most 8
characters, a dot and at most 3 more) are found. The new name is made a DOS
name: upper case, a dot put before a 9th character (SOLITAIRE becomes
SOLITAIR.E). Quote the path for the shell: 'c:\games\cards'.

Keys at a prompt:
  Enter                   ends the reply
  Esc                     clears the reply
  Backspace, Del          delete before, under the cursor
  Left, Right, Home, End  move the cursor
  Ctrl-Left, Ctrl-Right   move by words
  Ins                     switches between overwrite and insert
  Ctrl-T                  shows or hides the function-key line
  Ctrl-C                  quits

With standard input redirected the replies are read from it, one per line.

Exit status: 0 whenever the dialogue ends, renamed or not (the text says
which); with --help or --version 0, or 1 when the text cannot be written.

)";

// The shared build names the library its console layer is loaded from.
#ifdef RENFOLD_CONSOLE_LIBRARY
constexpr std::string_view kConsoleLibrary = RENFOLD_CONSOLE_LIBRARY;
#else
constexpr std::string_view kConsoleLibrary;
#endif

constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

// Writes all of the text to standard output: 0, or the error that stopped it (a write that
// took no byte has none of its own).
int WriteText(std::string_view text) {
  errno = 0;
  if (host::linux_host::WriteAll(kStandardOutput, text)) return 0;
  return errno != 0 ? errno : EIO;
}

void ReportWriteFailure(std::string_view program, int error) {
  std::string message(program);
  message += ": write error: ";
  message += std::strerror(error);
  message += '\n';
  // Nothing else can be done when standard error fails as well.
  host::linux_host::WriteAll(kStandardError, message);
}

}  // namespace

std::string UsageText(std::string_view program) {
  std::string text = "Usage: ";
  text += program;
  text += " [DRIVE:\\PATH]\n       ";
  text += program;
  text += " --help | --version\n";
  text += kUsageBody;
  if (!kConsoleLibrary.empty()) {
    text += "The console layer is loaded from the private library ";
    text += kConsoleLibrary;
    text += ".\n";
  }
  text += "The manual: man ";
  text += program;
  text += '\n';
  return text;
}

std::string VersionLine(std::string_view program) {
  std::string line(program);
  line += ' ';
  line += kBannerVersion;
  line += '\n';
  return line;
}

std::optional<int> AnswerInfoRequest(int argc, const char* const* argv, std::string_view program) {
  if (argc != 2) return std::nullopt;
  const std::string_view word = argv[1];
  std::string text;
  if (word == "--help") {
    text = UsageText(program);
  } else if (word == "--version") {
    text = VersionLine(program);
  } else {
    return std::nullopt;
  }
  const int error = WriteText(text);
  if (error == 0) return 0;
  ReportWriteFailure(program, error);
  return 1;
}

}  // namespace renfold::app
