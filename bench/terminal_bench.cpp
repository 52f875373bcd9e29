// What the terminal receives: bytes and writes per typed key at a prompt, the speed of the key
// decoder, and the cost of giving the terminal's modes back for a stop and taking them again.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <utility>

#include "console/console.h"
#include "console/host/linux/terminal_modes.h"
#include "console/host/terminal/key_decoder.h"
#include "console/host/terminal/terminal_screen.h"
#include "tests/fakes/fake_dos.h"
#include "tests/fakes/fake_keyboard.h"

namespace {

// The bytes and writes that reach the terminal.
struct SentCount {
  long bytes = 0;
  long writes = 0;
};

// Each key arrives on its own, as a person types: bytes and writes per key at the end of the
// reply are reported.
void TerminalBytesPerTypedKey(benchmark::State& state) {
  const auto keys = static_cast<int>(state.range(0));
  long bytes = 0;
  long writes = 0;
  for (auto _ : state) {
    SentCount sent;
    // The prompt on the top row, as a shell's prompt after a clear leaves it.
    renfold::host::terminal::TerminalLink link;
    link.send = [&sent](std::string_view written) {
      sent.bytes += static_cast<long>(written.size());
      ++sent.writes;
    };
    link.askStartCursor = [] { return std::optional<renfold::host::CellPos>({1, 1}); };
    renfold::host::terminal::TerminalScreen video({80, 25}, {.trueColour = true, .utf8 = true},
                                                  std::move(link));
    renfold::test::FakeKeyboard keyboard;
    renfold::test::FakeDos dos;
    keyboard.Idle();
    for (int i = 0; i < keys; ++i) keyboard.Type("a").Idle();
    keyboard.Type("\r");
    renfold::console::Console console(video, keyboard, dos);
    console.InitConsole();
    console.PollKeyboard();
    console.PrintText("Directory (or Ctrl-C to quit):");
    video.Flush();
    const SentCount before = sent;
    benchmark::DoNotOptimize(console.PromptLine(""));
    bytes += sent.bytes - before.bytes;
    writes += sent.writes - before.writes;
  }
  const double perKey = static_cast<double>(keys) + 2;  // the keys, Enter, the first wait
  state.counters["bytes per key"] =
      benchmark::Counter(static_cast<double>(bytes) / perKey, benchmark::Counter::kAvgIterations);
  state.counters["writes per key"] =
      benchmark::Counter(static_cast<double>(writes) / perKey, benchmark::Counter::kAvgIterations);
}
BENCHMARK(TerminalBytesPerTypedKey)->Arg(20)->Arg(200);

void DecodeTypedText(benchmark::State& state) {
  std::string input;
  for (int i = 0; i < 100; ++i) input += "c:\\games\\\x1b[D\x1b[1;5C\xc3\xa9";
  for (auto _ : state) {
    renfold::host::terminal::KeyDecoder decoder;
    decoder.Feed(input);
    benchmark::DoNotOptimize(decoder.TakeEvents());
  }
  state.SetBytesProcessed(static_cast<long>(state.iterations()) * static_cast<long>(input.size()));
}
BENCHMARK(DecodeTypedText);

// The modes a run in a terminal emulator takes (raw input, the screen's four, a question
// outstanding), given back for a stop and taken again: each step that writes or sets something
// is made with the signals held, so that no handler comes between it and its count. The bytes go
// to /dev/null, so that only the program's side is measured.
void GiveBackForAStopAndTakeAgain(benchmark::State& state) {
  const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (sink < 0) {
    state.SkipWithError("no /dev/null");
    return;
  }
  {
    renfold::host::linux_host::TerminalModes modes(sink);
    modes.TakeTermios(termios{}, termios{});
    for (const char* undo : {"\x1b[0 q\x1b[?25h", "\x1b[0m",
                             "\x1b"
                             "7\x1b[r\x1b"
                             "8",
                             "\x1b[?7h"}) {
      modes.TakeBytes(undo, undo);
    }
    modes.TakeBytes({}, {});
    for (auto _ : state) {
      modes.Suspend();
      benchmark::DoNotOptimize(modes.Resume());
    }
    modes.GiveBack();
  }
  ::close(sink);
}
BENCHMARK(GiveBackForAStopAndTakeAgain);

}  // namespace
