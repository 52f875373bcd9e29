#include "console/host/linux/linux_dos.h"

#include <unistd.h>

#include <cstdlib>
#include <utility>

#include "console/host/cp437.h"
#include "console/host/linux/locale_codeset.h"
#include "console/host/linux/write_all.h"
#include "console/host/utf8.h"

namespace renfold::host::linux_host {
namespace {

constexpr std::size_t kCommandTailLimit = 126;  // the 127th byte of the tail is its carriage return

// Stands for a character that code page 437 lacks and for a byte that is no character: the user
// sees that something is there, and a path holding it is refused (it is a wildcard to DOS)
// instead of naming another folder.
constexpr char kNoSuchCharacter = '?';

std::string Utf8ToCp437Marked(std::string_view utf8) {
  std::string text;
  Utf8Decoder decoder;
  for (std::size_t i = 0; i < utf8.size();) {
    const Utf8Step step = decoder.Feed(static_cast<std::uint8_t>(utf8[i]));
    if (step.kind != Utf8Step::Kind::Broken) ++i;  // a broken-off character's byte starts anew
    if (step.kind == Utf8Step::Kind::Character) {
      const auto byte = UnicodeToCp437(step.codePoint);
      text.push_back(byte ? static_cast<char>(*byte) : kNoSuchCharacter);
    } else if (step.kind != Utf8Step::Kind::More) {
      text.push_back(kNoSuchCharacter);
    }
  }
  if (decoder.InCharacter()) text.push_back(kNoSuchCharacter);  // cut short at the end
  return text;
}

std::string HighBytesToCp437(std::string_view bytes, const HighByteCharacters& highBytes) {
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x80) {
      text.push_back(c);
    } else if (const auto converted = UnicodeToCp437(highBytes[byte - 0x80]);
               highBytes[byte - 0x80] != 0 && converted) {
      text.push_back(static_cast<char>(*converted));
    } else {
      text.push_back(kNoSuchCharacter);
    }
  }
  return text;
}

}  // namespace

std::string MakeCommandTail(const std::vector<std::string>& arguments, bool utf8,
                            const std::optional<HighByteCharacters>& highBytes) {
  std::string joined;
  for (const auto& argument : arguments) {
    if (&argument != &arguments.front()) joined.push_back(' ');
    joined += argument;
  }
  std::string tail = utf8        ? Utf8ToCp437Marked(joined)
                     : highBytes ? HighBytesToCp437(joined, *highBytes)
                                 : joined;
  if (tail.size() > kCommandTailLimit) tail.resize(kCommandTailLimit);
  return tail;
}

LinuxDos::LinuxDos(int argc, const char* const* argv, std::function<void()> beforeExit)
    : LinuxDos(argc, argv, std::move(beforeExit), DosRename()) {}

LinuxDos::LinuxDos(int argc, const char* const* argv, std::function<void()> beforeExit,
                   DosRename rename)
    : beforeExit_(std::move(beforeExit)), rename_(std::move(rename)) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  commandTail_ = MakeCommandTail(arguments, EnvironmentLocaleIsUtf8(), LocaleHighByteCharacters());
}

LinuxDos::~LinuxDos() = default;

bool LinuxDos::Write(int handle, std::string_view bytes) {
  if (handle != kStdout) return false;
  pendingStdout_ += bytes;
  return true;
}

// Standard output is written in one piece when the program is about to read or to end, or when
// the console asks for it (before the screen is written).
bool LinuxDos::FlushOutput() {
  // A failed write to standard output loses that output; the program goes on.
  const bool written = pendingStdout_.empty() || WriteAll(STDOUT_FILENO, pendingStdout_);
  pendingStdout_.clear();
  return written;
}

StdinByte LinuxDos::ReadStdinByte() {
  FlushOutput();
  return stdin_.Next();
}

void LinuxDos::PlainOutput(char character) {
  pendingStdout_ += character;
}

void LinuxDos::Terminate(std::optional<int> status) {
  FlushOutput();
  stdin_.GiveBackUnread();
  if (beforeExit_) beforeExit_();
  printer_.Close();
  ::_exit(status.value_or(0));
}

}  // namespace renfold::host::linux_host
