// The whole program in-process on the fake services, with any command tail, any keys or any
// redirected standard input, and a rename service that fails as the input says: the program
// ends with status 0 (or waits for a key when the keys run out), writes an output bounded by its
// input, asks the rename service only with prepared names, ends after the first rename that
// succeeds with the line naming both paths, and shows the recovery message for every failed one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dialogue/dialogue_texts.h"
#include "dialogue/prepare_name.h"
#include "fuzz/fuzz_support.h"
#include "tests/inprocess/program_run.h"

namespace {

namespace host = renfold::host;
namespace scan = host::scan;
namespace test = renfold::test;
namespace text = renfold::dialogue::text;
using renfold::dialogue::PrepareName;
using renfold::fuzz::Escaped;

// How the rename service answers: success, or a failure code (with the hardware failure that
// stopped it).
constexpr host::RenameResult kAnswers[] = {{0},
                                           {2},
                                           {3},
                                           {5},
                                           {17},
                                           {16},
                                           {83, host::HardwareFailure::kWriteProtected},
                                           {83, host::HardwareFailure::kDeviceFailure}};

// Bytes of output allowed per byte of input: every byte can end a reply, and a reply brings at
// most a few lines and one pass of questions.
constexpr std::size_t kOutputPerInputByte = 1024;

// The key events of the input: a byte is the key giving that character (control characters
// are their keys, 3 the Ctrl-C); a zero byte introduces a key without a character, a key event
// the keyboard watch acts on, or a moment without typing.
void ScriptKeys(renfold::fuzz::FuzzInput& input, test::FakeKeyboard& keyboard) {
  while (!input.Empty()) {
    const std::uint8_t byte = input.Byte();
    if (byte != 0) {
      keyboard.Key(byte == 13 ? test::Press(13, scan::kEnter) : test::Press(byte));
      continue;
    }
    const std::uint8_t which = input.Byte();
    switch (which) {
      case 0xF0:
        keyboard.Key(test::CtrlKey(scan::kScrollLockOrBreak));
        break;
      case 0xF1:
        keyboard.Key(test::CtrlKey(scan::kNumLock));
        break;
      case 0xF2:
        keyboard.Key(test::CtrlKey(scan::kPrtScOrPadStar));
        break;
      case 0xF3:
        keyboard.Key(test::CtrlKey(scan::kScrollLockOrBreak, true));
        break;
      case 0xF4:
        keyboard.Key(test::Modifier(scan::kLeftShift));
        break;
      case 0xF5:
        keyboard.Key(test::Modifier(scan::kLeftShift, true));
        break;
      case 0xF6:
        keyboard.Key(test::CtrlKey(scan::kNumLock, false, true));
        break;
      case 0xFF:
        keyboard.Idle();
        break;
      default:
        keyboard.Key(test::Extended(which));
        break;
    }
  }
}

bool IsPreparedName(std::string_view name) {
  const auto again = PrepareName(name);
  return name.size() >= 3 && name[1] == ':' && name[2] == '\\' && again && *again == name;
}

std::size_t Count(std::string_view haystack, std::string_view needle) {
  std::size_t count = 0;
  for (auto at = haystack.find(needle); at != std::string_view::npos;
       at = haystack.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

// "OLD renamed NEW" names the paths that prepare to the names the rename service was given (a
// path may itself hold " renamed ": any split will do).
bool NamesTheRename(std::string_view line, const test::FakeDos::RenameCall& call) {
  for (auto at = line.find(text::kRenamed); at != std::string_view::npos;
       at = line.find(text::kRenamed, at + 1)) {
    const auto oldPart = PrepareName(line.substr(0, at));
    const auto newPart = PrepareName(line.substr(at + text::kRenamed.size()));
    if (oldPart == call.oldName && newPart == call.newName) return true;
  }
  return false;
}

// The output ends with the success line. Its three parts are printed by the fit rule, so on a
// narrow screen a line end may come before the second or the third: the last one, two or three
// lines, joined, are the line. A prepared name holds no control character after its drive
// letter, but the letter itself may be one; a line feed there (from the command line) goes to
// the stream as a line end too, so the line may also begin with it.
bool EndsWithSuccessLine(std::string_view output, const test::FakeDos::RenameCall& call) {
  if (output.size() < 2 || output.substr(output.size() - 2) != "\r\n") return false;
  output.remove_suffix(2);
  std::string joined;
  for (int lines = 1; lines <= 3; ++lines) {
    const auto start = output.rfind("\r\n");
    const auto last = start == std::string_view::npos ? output : output.substr(start + 2);
    joined.insert(0, last);
    if (NamesTheRename(joined, call)) return true;
    if (start == std::string_view::npos) return false;
    if (NamesTheRename("\n" + joined, call)) return true;
    output = output.substr(0, start);
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  renfold::fuzz::FuzzInput input(data, size);
  const std::uint8_t flags = input.Byte();
  const bool stdinRedirected = (flags & 1) != 0;
  const bool stdoutRedirected = (flags & 2) != 0;
  const host::RenameResult answer = kAnswers[(flags >> 2) & 7];
  const bool onlyFirstFails = (flags & 0x20) != 0;
  const std::uint8_t tailByte = input.Byte();
  const std::size_t tailLength = tailByte % 64;
  std::string tail;
  for (std::size_t i = 0; i < tailLength && !input.Empty(); ++i) {
    tail += static_cast<char>(input.Byte());
  }
  const std::string detail = Escaped(std::string_view(reinterpret_cast<const char*>(data), size));

  // Screens the console keeps and one it does not; the shell's cursor anywhere on them.
  constexpr host::ScreenSize kScreens[] = {{80, 25}, {40, 25}, {80, 50}, {132, 43}};
  const host::ScreenSize screen = kScreens[flags >> 6];
  renfold::test::ProgramRun run(screen, {1 + (tailByte >> 6) * (screen.rows / 3), 1});
  run.dos.stdinIsConsole = !stdinRedirected;
  run.dos.stdoutIsConsole = !stdoutRedirected;
  run.dos.commandTail = tail;
  if (stdinRedirected) {
    run.dos.stdinBytes = std::string(input.Rest());
  } else {
    ScriptKeys(input, run.keyboard);
  }
  std::size_t failures = 0;
  run.dos.renameResult = [&](std::string_view, std::string_view) {
    if (onlyFirstFails && failures > 0) return host::RenameResult{};
    if (answer.dosError != 0) ++failures;
    return answer;
  };
  run.Run();

  RENFOLD_FUZZ_CHECK(run.ended || run.scriptRanOut,
                     "the program neither ended nor waited: " + detail);
  RENFOLD_FUZZ_CHECK(run.ended || !stdinRedirected,
                     "waited for a key with standard input redirected: " + detail);
  if (run.ended) {
    RENFOLD_FUZZ_CHECK(run.exitStatus.value_or(-1) == 0, "exit status not 0: " + detail);
  }
  const std::size_t bound = kOutputPerInputByte * (size + 1);
  RENFOLD_FUZZ_CHECK(run.dos.output.size() <= bound, "output unbounded: " + detail);
  RENFOLD_FUZZ_CHECK(run.dos.printer.size() <= bound, "printer output unbounded: " + detail);

  const auto& renames = run.dos.renames;
  for (const auto& call : renames) {
    RENFOLD_FUZZ_CHECK(IsPreparedName(call.oldName) && IsPreparedName(call.newName),
                       "rename asked with unprepared names " + Escaped(call.oldName) + " " +
                           Escaped(call.newName) + ": " + detail);
  }
  RENFOLD_FUZZ_CHECK(renames.size() <= failures + 1, "renamed again after a success: " + detail);
  if (renames.size() == failures + 1) {
    RENFOLD_FUZZ_CHECK(run.ended, "the program went on after the rename: " + detail);
    if (stdoutRedirected) {
      RENFOLD_FUZZ_CHECK(EndsWithSuccessLine(run.dos.output, renames.back()),
                         "the success line does not name the paths: " + detail);
    }
  }
  if (stdoutRedirected) {
    RENFOLD_FUZZ_CHECK(Count(run.dos.output, text::kRecovery) >= failures,
                       "a failed rename without the recovery message: " + detail);
  }
  return 0;
}
