/*
 * Checks UTF-8 conversion in both directions: code points appended to a string, and bytes fed
 * singly to a stateful decoder. The decoder cases compare the whole trace of step kinds and the
 * characters produced, then require that no partial sequence remains.
 */
#include "console/host/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/bytes.h"

namespace renfold::host {
namespace {

using test::Bytes;

TEST(Utf8Conversion, AppendUtf8EncodesEveryLength) {
  struct Case {
    char32_t character;
    std::string utf8;
  };
  const Case cases[] = {{U'A', "A"},
                        {U'\u00E9', Bytes({0xC3, 0xA9})},
                        {U'\u2500', Bytes({0xE2, 0x94, 0x80})},
                        {U'\U0001F600', Bytes({0xF0, 0x9F, 0x98, 0x80})}};
  for (const Case& c : cases) {
    // Starts non-empty so that replacing the string instead of extending it fails.
    std::string out = "x";
    AppendUtf8(out, c.character);
    EXPECT_EQ(out, "x" + c.utf8) << static_cast<unsigned>(c.character);
  }
}

// What each byte of an input does, fed one at a time, written as a string: M more, C
// character, I invalid, B broken (the byte is fed again at once, its second step follows).
TEST(Utf8Decoder, StepsByteByByte) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string steps;
    std::vector<char32_t> characters;
  };
  const Case cases[] = {
      {"ascii", "Az", "CC", {U'A', U'z'}},
      {"two bytes", Bytes({0xC3, 0xA9}), "MC", {U'\u00E9'}},
      {"three bytes", Bytes({0xE2, 0x94, 0x80}), "MMC", {U'\u2500'}},
      {"four bytes", Bytes({0xF0, 0x9F, 0x98, 0x80}), "MMMC", {U'\U0001F600'}},
      {"stray continuation", Bytes({0x80, 'a'}), "IC", {U'a'}},
      {"lead bytes that start nothing", Bytes({0xC0, 0xC1, 0xF5, 0xFF}), "IIII", {}},
      {"broken by ascii", Bytes({0xE2, 0x94, 'a'}), "MMBC", {U'a'}},
      {"broken by a lead byte", Bytes({0xE2, 0xC3, 0xA9}), "MBMC", {U'\u00E9'}},
      {"overlong", Bytes({0xE0, 0x81, 0x81}), "MMI", {}},
      {"surrogate", Bytes({0xED, 0xA0, 0x80}), "MMI", {}},
      {"beyond unicode", Bytes({0xF4, 0x90, 0x80, 0x80}), "MMMI", {}},
      {"highest", Bytes({0xF4, 0x8F, 0xBF, 0xBF}), "MMMC", {U'\U0010FFFF'}},
  };
  for (const Case& c : cases) {
    Utf8Decoder decoder;
    std::string steps;
    std::vector<char32_t> characters;
    for (char byte : c.bytes) {
      // Only a broken step repeats the byte: for E2 C3 A9, C3 gives B, then M on the second feed,
      // making four steps from three bytes. A decoder that kept its state after B would loop here
      // for ever.
      for (;;) {
        const Utf8Step step = decoder.Feed(static_cast<std::uint8_t>(byte));
        // The kind's numeric value is the index, so the enumerators must keep the order of these
        // letters.
        steps += "MCIB"[static_cast<int>(step.kind)];
        if (step.kind == Utf8Step::Kind::Character) characters.push_back(step.codePoint);
        if (step.kind != Utf8Step::Kind::Broken) break;
      }
    }
    EXPECT_EQ(steps, c.steps) << c.name;
    EXPECT_EQ(characters, c.characters) << c.name;
    // Holds after an invalid step too, so rejected bytes cannot leak into the next character.
    EXPECT_FALSE(decoder.InCharacter()) << c.name;
  }
}

// E2 announces three bytes, so the decoder stays inside the character until the third arrives.
TEST(Utf8Decoder, HoldsAnUnfinishedCharacter) {
  Utf8Decoder decoder;
  decoder.Feed(0xE2);
  EXPECT_TRUE(decoder.InCharacter());
  decoder.Feed(0x94);
  EXPECT_TRUE(decoder.InCharacter());
  EXPECT_EQ(decoder.Feed(0x80).kind, Utf8Step::Kind::Character);
  EXPECT_FALSE(decoder.InCharacter());
}

}  // namespace
}  // namespace renfold::host
