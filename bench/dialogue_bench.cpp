// Speed of the pieces that run per key or per path: a whole dialogue on fake services, the line
// editor's cost per typed character, the name preparation.
#include <benchmark/benchmark.h>

#include "console/console.h"
#include "dialogue/dialogue.h"
#include "dialogue/prepare_name.h"
#include "tests/fakes/fake_dos.h"
#include "tests/fakes/fake_keyboard.h"
#include "tests/fakes/fake_video.h"

namespace {

using renfold::test::FakeDos;
using renfold::test::FakeKeyboard;
using renfold::test::FakeVideo;

void WholeDialogue(benchmark::State& state) {
  for (auto _ : state) {
    FakeVideo video;
    FakeKeyboard keyboard;
    FakeDos dos;
    dos.commandTail = "c:\\games\\cards";
    keyboard.Type("y\r").Type("c:\\games\\solitaire\r").Type("y\r");
    renfold::console::Console console(video, keyboard, dos);
    try {
      console.StartProgram(&renfold::dialogue::RunDialogueEntry);
    } catch (const renfold::test::ProgramExit&) {
    }
    benchmark::DoNotOptimize(video.cellWrites);
  }
}
BENCHMARK(WholeDialogue);

// Typing a reply one key at a time (each key arrives alone, so each is placed and shown by
// itself): the cell writes per typed character are reported as a counter.
void TypingOneKeyAtATime(benchmark::State& state) {
  const auto length = static_cast<int>(state.range(0));
  long writes = 0;
  for (auto _ : state) {
    FakeVideo video;
    FakeKeyboard keyboard;
    FakeDos dos;
    for (int i = 0; i < length; ++i) keyboard.Type("a").Idle();
    keyboard.Type("\r");
    renfold::console::Console console(video, keyboard, dos);
    console.InitConsole();
    const int before = video.cellWrites;
    benchmark::DoNotOptimize(console.PromptLine("Directory"));
    writes += video.cellWrites - before;
  }
  state.counters["cell writes per key"] =
      benchmark::Counter(static_cast<double>(writes) / (static_cast<double>(length) + 1),
                         benchmark::Counter::kAvgIterations);
}
BENCHMARK(TypingOneKeyAtATime)->Arg(16)->Arg(200);

void PrepareName(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        renfold::dialogue::PrepareName("c:\\games\\..\\program files\\solitaire.long\\x"));
  }
}
BENCHMARK(PrepareName);

}  // namespace

BENCHMARK_MAIN();
