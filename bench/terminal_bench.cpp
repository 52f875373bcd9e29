// What the terminal receives: bytes and writes per typed key at a prompt, and the speed of the
// key decoder.
#include <benchmark/benchmark.h>

#include <string>

#include "console/console.h"
#include "console/host/terminal/key_decoder.h"
#include "console/host/terminal/terminal_screen.h"
#include "tests/fakes/fake_dos.h"
#include "tests/fakes/fake_keyboard.h"

namespace {

using renfold::host::CellPos;
using renfold::host::CursorShape;
using renfold::host::ScreenSize;

// The screen as the terminal sees it, counting the bytes and writes that reach the terminal.
class CountingVideo final : public renfold::host::Video {
 public:
  CountingVideo()
      : screen_({80, 25}, {true, true}, [this](std::string_view sent) {
          bytes += static_cast<long>(sent.size());
          ++writes;
        }) {}
  ScreenSize StartSize() override { return {80, 25}; }
  CellPos StartCursor() override { return {1, 1}; }
  void SetTextMode(ScreenSize size) override { screen_.SetTextMode(size); }
  void WriteCells(CellPos at, std::string_view text, std::uint8_t attribute) override {
    screen_.WriteCells(at, text, attribute);
  }
  void ScrollUp(int top, int bottom, std::uint8_t attribute) override {
    screen_.ScrollUp(top, bottom, attribute);
  }
  void PlaceCursor(CellPos at) override { screen_.PlaceCursor(at); }
  void ShowCursor(CursorShape shape) override { screen_.ShowCursor(shape); }
  void HideCursor() override { screen_.HideCursor(); }
  void Beep() override { screen_.Beep(); }
  void Flush() override { screen_.Flush(); }
  void BeginPlainOutput() override { screen_.BeginPlainOutput(); }
  void Restore() override { screen_.Restore(); }

  long bytes = 0;
  long writes = 0;

 private:
  renfold::host::terminal::TerminalScreen screen_;
};

// Each key arrives on its own, as a person types: bytes and writes per key at the end of the
// reply are reported.
void TerminalBytesPerTypedKey(benchmark::State& state) {
  const auto keys = static_cast<int>(state.range(0));
  long bytes = 0;
  long writes = 0;
  for (auto _ : state) {
    CountingVideo video;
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
    const long bytesBefore = video.bytes;
    const long writesBefore = video.writes;
    benchmark::DoNotOptimize(console.PromptLine(""));
    bytes += video.bytes - bytesBefore;
    writes += video.writes - writesBefore;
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

}  // namespace
