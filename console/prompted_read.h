#pragma once

#include <string_view>

#include "console/console_output.h"
#include "console/error_location.h"
#include "console/error_sites.h"
#include "console/error_trap.h"
#include "console/host/dos.h"
#include "console/host/keyboard.h"
#include "console/host/pc_key.h"
#include "console/host/video.h"
#include "console/program_frame.h"

namespace renfold::console {

// What lives from one prompted read to the next (the function-key line, the redirected input's
// last byte, the prompt now reading), on the console's parts below it, which it hands to the
// read (a PromptReader).
class PromptedRead final {
 public:
  PromptedRead(host::Video& video, host::Keyboard& keyboard, host::Dos& dos, ConsoleOutput& output,
               ProgramFrame& frame, ErrorTrap& trap)
      : video_(video),
        keyboard_(keyboard),
        dos_(dos),
        output_(output),
        frame_(frame),
        trap_(trap) {}
  PromptedRead(const PromptedRead&) = delete;
  PromptedRead& operator=(const PromptedRead&) = delete;

  // The parts that a read works on.
  ConsoleOutput& Output() { return output_; }
  const ConsoleFrame& Frame() const { return frame_.Frame(); }
  host::Video& Display() { return video_; }
  host::Keyboard& Keys() { return keyboard_; }

  // The break poll of a read: a posted fault is reported at the prompt now reading.
  void PollKeyboard() { frame_.PollKeyboard(promptSite_); }
  [[noreturn]] void OnBreak() { frame_.OnBreak(); }
  // The next key from a redirected standard input: a CR ends the line, and so does an LF unless
  // it is the second half of a CR LF. The end of the input raises its error, at the prompt now
  // reading.
  host::PcKey ReadStdinKey();
  // Switches the function-key line on or off; true when it is on now.
  bool ToggleFunctionKeyLine();

  // Notes the prompt now reading, its place in the program, for as long as it reads.
  class PromptSite {
   public:
    PromptSite(PromptedRead& read, ErrorLocation site) : read_(read), outer_(read.promptSite_) {
      read_.promptSite_ = site;
    }
    ~PromptSite() { read_.promptSite_ = outer_; }
    PromptSite(const PromptSite&) = delete;
    PromptSite& operator=(const PromptSite&) = delete;

   private:
    PromptedRead& read_;
    ErrorLocation outer_;
  };

 private:
  host::Video& video_;
  host::Keyboard& keyboard_;
  host::Dos& dos_;
  ConsoleOutput& output_;
  ProgramFrame& frame_;
  ErrorTrap& trap_;
  bool functionKeyLine_ = false;  // the function-key line, on or off
  bool stdinAfterCr_ = false;     // the last byte read from a redirected standard input was a CR
  ErrorLocation promptSite_ = site::kPrompt;  // the place of the prompt now reading
};

}  // namespace renfold::console
