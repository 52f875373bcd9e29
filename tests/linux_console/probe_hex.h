#pragma once

#include <string>

namespace renfold::probe {

// Bytes written as two lower-case hex digits each, and back; the agent's line protocol carries
// texts with blanks and backslashes, and binary screens, this way.
std::string ToHex(const std::string& bytes);
std::string FromHex(const std::string& hex);

}  // namespace renfold::probe
