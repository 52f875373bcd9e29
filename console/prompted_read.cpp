// The prompted read on the console's parts: the prompt's place in the program and the redirected
// standard input read key by key.
#include "console/prompted_read.h"

#include <optional>

#include "console/error_texts.h"
#include "console/host/ascii.h"
#include "console/prompt_reader.h"

namespace renfold::console {
namespace {

// Notes the prompt being read for as long as it reads.
class PromptSite {
 public:
  PromptSite(const void*& current, const void* site) : current_(current), outer_(current) {
    current_ = site;
  }
  ~PromptSite() { current_ = outer_; }
  PromptSite(const PromptSite&) = delete;
  PromptSite& operator=(const PromptSite&) = delete;

 private:
  const void*& current_;
  const void* outer_;
};

}  // namespace

// The prompt's place in the program is the location that the end of a redirected input reports
// while the prompt reads.
std::string PromptedRead::PromptLine(std::string_view prompt, const void* callSite) {
  const PromptSite site(promptSite_, callSite);
  PromptReader reader(*this);
  return reader.PromptLine(prompt);
}

host::PcKey PromptedRead::ReadStdinKey() {
  for (;;) {
    const host::StdinByte read = dos_.ReadStdinByte();
    if (read.interrupted) {
      // A quiet input: the break key and a posted fault act now rather than at the next step,
      // which would wait for the next byte; a resize is drawn.
      frame_.PollKeyboard(promptSite_);
      output_.FlushOutput();
      continue;
    }
    const std::optional<std::uint8_t> byte = read.byte;
    if (!byte && promptSite_ != nullptr) {
      trap_.RaiseErrorAt(error::kInputPastEndOfFile, promptSite_);
    }
    if (!byte) trap_.RaiseError(error::kInputPastEndOfFile);
    const bool afterCr = stdinAfterCr_;
    stdinAfterCr_ = *byte == host::kCarriageReturn;
    if (*byte != host::kLineFeed) return host::PcKey{*byte, 0};
    if (!afterCr) return host::PcKey{host::kCarriageReturn, 0};
  }
}

bool PromptedRead::ToggleFunctionKeyLine() {
  functionKeyLine_ = !functionKeyLine_;
  return functionKeyLine_;
}

}  // namespace renfold::console
