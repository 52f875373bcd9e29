#pragma once

#include <string_view>

namespace renfold::dialogue::marker {

// The markers that the dialogue state holds as strings and compares as strings.
inline constexpr std::string_view kReenter = "reenter";  // oldPath: ask for the old path again
inline constexpr std::string_view kYes = "Y";            // answer: the reply was yes
inline constexpr std::string_view kTooLong = "Y";        // lengthFault: a name is too long

}  // namespace renfold::dialogue::marker
