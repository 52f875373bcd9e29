// What lives from one prompted read to the next: the function-key line, and the redirected
// standard input read key by key.
#include "console/prompted_read.h"

#include <optional>

#include "console/error_texts.h"
#include "console/host/ascii.h"

namespace renfold::console {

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
    if (!byte) trap_.RaiseError(error::kInputPastEndOfFile, promptSite_);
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
