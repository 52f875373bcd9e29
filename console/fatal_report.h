#pragma once

#include <string>
#include <string_view>

#include "console/error_location.h"

namespace renfold::console {

// The fatal error report as it is written: a line end, the text, where it happened, a line end.
std::string FormatFatalReport(std::string_view text, ErrorLocation location);

}  // namespace renfold::console
