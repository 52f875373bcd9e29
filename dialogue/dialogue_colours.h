#pragma once

namespace renfold::dialogue::colour {

// The foreground colours of the dialogue's messages, all on black (background 0).
inline constexpr int kCyan = 3;           // the new-path questions
inline constexpr int kMagenta = 5;        // the result line
inline constexpr int kLightGrey = 7;      // the colour the program leaves behind
inline constexpr int kLightBlue = 9;      // the banner
inline constexpr int kLightGreen = 10;    // the old-path questions
inline constexpr int kLightRed = 12;      // the final confirmation
inline constexpr int kLightMagenta = 13;  // the length refusal
inline constexpr int kYellow = 14;        // the confirmation of the old path
inline constexpr int kBrightWhite = 15;   // the drive refusal and the rename failure

}  // namespace renfold::dialogue::colour
