// The line editor of the prompted read on the fake services, against a model of the reply line
// of its own: whenever the read waits for a key, the screen shows the model's line from the
// reply's start (blanks behind it), the cursor stands at the model's cursor in the model's shape,
// the beeps and the function-key line agree; Enter returns the model's line. The same for a
// redirected standard input, read byte by byte.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/prompt_reader.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/reply_line_model.h"
#include "tests/inprocess/program_run.h"

namespace {

namespace host = renfold::host;
namespace scan = host::scan;
namespace test = renfold::test;
using renfold::fuzz::Act;
using renfold::fuzz::ControlAction;
using renfold::fuzz::Escaped;
using renfold::fuzz::ExtendedKey;
using renfold::fuzz::LineModel;

struct Step {
  host::KeyEvent event;
  Act act;
  char character;
  bool typed = false;  // a key that gives a character code (a byte of a redirected input)
};

// The keys of the input: a byte is the key giving that character (control characters act as
// their keys); a zero byte introduces a key without a character, or a pause.
std::vector<Step> KeyboardSteps(renfold::fuzz::FuzzInput& input) {
  std::vector<Step> steps;
  while (!input.Empty()) {
    const std::uint8_t byte = input.Byte();
    if (byte == 3) continue;  // Ctrl-C ends the program; the break has tests of its own
    if (byte != 0) {
      const Act act = byte < 32 ? ControlAction(byte) : Act::Character;
      steps.push_back({test::Press(byte), act, static_cast<char>(byte), true});
      continue;
    }
    const std::uint8_t which = input.Byte();
    const auto keys = renfold::fuzz::ExtendedKeys();
    const std::size_t count = keys.size();
    if (which % (count + 1) == count) {
      steps.push_back({{}, Act::Idle, 0});
      continue;
    }
    const ExtendedKey& key = keys[which % (count + 1)];
    auto event = test::Extended(key.scan);
    if (which >= 0x80) event.key.character = 0xE0;  // the enhanced keyboard's own keys
    steps.push_back({event, key.act, 0});
  }
  return steps;
}

// Leaves the program's start where the dialogue would begin.
struct Started {};

class LineEditorRun {
 public:
  LineEditorRun(host::ScreenSize size, host::CellPos start, std::string detail)
      : run_(size, start), detail_(std::move(detail)) {}

  std::optional<std::string> Read(std::size_t promptLength, bool fromStdin,
                                  const std::vector<Step>& steps) {
    run_.dos.stdinIsConsole = !fromStdin;
    // The program's start up to its dialogue (the console prepared, standard input examined);
    // the read follows on that console.
    try {
      run_.console.StartProgram([](renfold::console::Console&) { throw Started{}; });
    } catch (const Started&) {
    }
    run_.console.PutText(std::string(promptLength, 'P'));
    const auto& state = run_.console.State();
    width_ = state.screenWidth;
    startRow_ = state.cursorRow;
    startColumn_ = state.cursorColumn;
    if (startColumn_ > width_) {
      ++startRow_;
      startColumn_ = 1;
    }
    scrollsBefore_ = run_.video.scrolls;
    for (const Step& step : steps) Script(step, fromStdin);
    if (!ended_) model_.Apply(Act::EndLine, 0);
    if (fromStdin) {
      run_.dos.stdinBytes += '\r';
    } else {
      run_.keyboard.Key(test::Press(13, scan::kEnter));
    }
    std::optional<std::string> reply;
    run_.Do(
        [&] { reply = renfold::console::PromptReader(run_.console.Prompting()).ReadReplyLine(); });
    return reply;
  }

  const LineModel& Model() const { return model_; }
  // The line on the screen, the beeps and the function-key line.
  void CheckScreen(const LineModel& model) const;
  // The same and the cursor, while the read waits for a key.
  void CheckWaiting(const LineModel& model) const;

 private:
  void Script(const Step& step, bool fromStdin) {
    if (fromStdin) {
      if (!step.typed) return;  // bytes only
      const auto byte = step.event.key.character;
      run_.dos.stdinBytes += static_cast<char>(byte);
      // From a file a line feed ends the line as a carriage return does.
      if (!ended_) ended_ = !model_.Apply(byte == 10 ? Act::EndLine : step.act, step.character);
      return;
    }
    if (step.act == Act::Idle) {
      if (ended_) return;
      model_.PlaceGroup();
      run_.keyboard.Idle().Then([this, model = model_] { CheckWaiting(model); });
      return;
    }
    run_.keyboard.Key(step.event);
    if (!ended_) ended_ = !model_.Apply(step.act, step.character);
  }

  host::CellPos PositionOf(std::size_t index) const {
    const int cell = startColumn_ - 1 + static_cast<int>(index);
    const int scrolled = run_.video.scrolls - scrollsBefore_;
    return {startRow_ - scrolled + cell / width_, cell % width_ + 1};
  }

  renfold::test::ProgramRun run_;
  std::string detail_;
  LineModel model_;
  bool ended_ = false;
  int width_ = 80;
  int startRow_ = 1;
  int startColumn_ = 1;
  int scrollsBefore_ = 0;
};

void LineEditorRun::CheckScreen(const LineModel& model) const {
  const auto& video = run_.video;
  const int bottom = run_.console.State().windowBottom;
  for (std::size_t i = 0; i <= LineModel::kLimit; ++i) {
    const auto at = PositionOf(i);
    if (at.row < 1 || at.row > bottom) continue;
    const auto expected = static_cast<unsigned char>(i < model.line.size() ? model.line[i] : ' ');
    RENFOLD_FUZZ_CHECK(
        static_cast<unsigned char>(video.At(at.row, at.column).character) == expected,
        "the screen shows another line than " + Escaped(model.line) + " at " + std::to_string(i) +
            " for " + detail_);
  }
  RENFOLD_FUZZ_CHECK(video.beeps == model.beeps, "beeps " + std::to_string(video.beeps) +
                                                     " instead of " + std::to_string(model.beeps) +
                                                     ": " + detail_);
  const int lastRow = run_.console.State().screenRows;
  RENFOLD_FUZZ_CHECK(video.Row(lastRow).empty() != model.functionKeys,
                     "the function-key line is wrong: " + detail_);
}

void LineEditorRun::CheckWaiting(const LineModel& model) const {
  CheckScreen(model);
  const auto& video = run_.video;
  const auto at = PositionOf(model.cursor);
  RENFOLD_FUZZ_CHECK(video.cursor.row == at.row && video.cursor.column == at.column,
                     "the cursor is not at " + std::to_string(model.cursor) + " for " + detail_);
  RENFOLD_FUZZ_CHECK(video.cursorVisible, "the cursor is hidden while waiting: " + detail_);
  const auto shape = model.insert ? host::CursorShape::HalfBlock : host::CursorShape::Underline;
  RENFOLD_FUZZ_CHECK(video.cursorShape == shape, "the cursor has the wrong shape: " + detail_);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  renfold::fuzz::FuzzInput input(data, size);
  const std::uint8_t flags = input.Byte();
  const bool fromStdin = (flags & 1) != 0;
  const host::ScreenSize screen =
      (flags & 2) != 0 ? host::ScreenSize{40, 25} : host::ScreenSize{80, 25};
  const std::uint8_t placement = input.Byte();
  const host::CellPos start{1 + placement % 24, 1};
  const std::size_t promptLength = (placement / 24) % (screen.columns + 1);
  const std::string detail = Escaped(std::string_view(reinterpret_cast<const char*>(data), size));
  auto steps = KeyboardSteps(input);

  LineEditorRun run(screen, start, detail);
  const auto reply = run.Read(promptLength, fromStdin, steps);
  RENFOLD_FUZZ_CHECK(reply.has_value(), "the read did not end with its Enter: " + detail);
  RENFOLD_FUZZ_CHECK(*reply == run.Model().line, "the reply " + Escaped(*reply) +
                                                     " is not the model's " +
                                                     Escaped(run.Model().line) + ": " + detail);
  RENFOLD_FUZZ_CHECK(reply->size() <= LineModel::kLimit, "the reply is too long: " + detail);
  run.CheckScreen(run.Model());
  return 0;
}
