#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console_output.h"
#include "console/error_trap.h"
#include "console/host/dos.h"
#include "console/host/keyboard.h"
#include "console/host/pc_key.h"
#include "console/host/video.h"
#include "console/program_frame.h"
#include "console/prompt_console.h"

namespace renfold::console {

// The prompted read on the console's parts: what a read takes from the output and the frame, and
// what lives from one read to the next (the function-key line, the redirected input's last
// byte, the prompt now reading).
class PromptedRead final : public PromptConsole {
 public:
  PromptedRead(host::Video& video, host::Keyboard& keyboard, host::Dos& dos, ConsoleOutput& output,
               ProgramFrame& frame, ErrorTrap& trap)
      : video_(video),
        keyboard_(keyboard),
        dos_(dos),
        output_(output),
        frame_(frame),
        trap_(trap) {}

  // Shows the prompt and "? ", reads one reply. A failed read (the end of a redirected input) is
  // raised at callSite, the prompt's place in the program.
  std::string PromptLine(std::string_view prompt, const void* callSite);

  const ConsoleState& State() const override { return output_.State(); }
  const ConsoleFrame& Frame() const override { return frame_.Frame(); }
  host::Video& Display() override { return video_; }
  host::Keyboard& Keys() override { return keyboard_; }

  void PutText(std::string_view text) override { output_.PutText(text); }
  void NewLine() override { output_.NewLine(); }
  void MoveTo(int row, int column) override { output_.MoveTo(row, column); }
  void PollKeyboard() override { frame_.PollKeyboard(promptSite_); }
  void FlushOutput() override { output_.FlushOutput(); }
  [[noreturn]] void OnBreak() override { frame_.OnBreak(); }

  void PrepareScreen() override { output_.PrepareScreen(); }
  void ScreenChar(std::uint8_t byte) override { output_.ScreenChar(byte); }
  void ScreenLineEnd() override { output_.ScreenLineEnd(); }
  void ScrollWindow() override { output_.ScrollWindow(); }
  void PlaceVisibleCursor() override { output_.PlaceVisibleCursor(); }
  unsigned long ScrollCount() const override { return output_.ScrollCount(); }
  void EchoToPrinter(std::uint8_t byte) override { output_.EchoToPrinter(byte); }
  host::PcKey ReadStdinKey() override;
  bool ToggleFunctionKeyLine() override;

 private:
  host::Video& video_;
  host::Keyboard& keyboard_;
  host::Dos& dos_;
  ConsoleOutput& output_;
  ProgramFrame& frame_;
  ErrorTrap& trap_;
  bool functionKeyLine_ = false;  // the function-key line, on or off
  bool stdinAfterCr_ = false;     // the last byte read from a redirected standard input was a CR
  const void* promptSite_ = nullptr;  // where the prompt now reading is in the program
};

}  // namespace renfold::console
