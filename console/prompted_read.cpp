// What lives from one prompted read to the next: the function-key line, and the redirected
// standard input read key by key.
#include "console/prompted_read.h"

#include <optional>

#include "console/error_texts.h"
#include "console/host/ascii.h"

namespace renfold::console {

host::PcKey PromptedRead::ReadStdinKey() {
  for (;;) {
    const auto byte = dos_.ReadStdinByte();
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
