// Code page 437 and UTF-8: every code page 437 text survives the trip to UTF-8 and back through
// both conversions; for any UTF-8 text the exact conversion succeeds exactly when every character
// has a code page 437 byte, and then agrees with the lossy one; the lossy result survives a round
// trip of its own.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/host/cp437.h"
#include "console/host/utf8.h"
#include "fuzz/fuzz_support.h"

namespace {

namespace host = renfold::host;
using renfold::fuzz::DecodeUtf8;
using renfold::fuzz::Escaped;

void CheckCp437Text(std::string_view cp437) {
  const std::string detail = "code page 437 " + Escaped(cp437);
  const std::string utf8 = host::Cp437ToUtf8(cp437);
  const auto points = DecodeUtf8(utf8);
  RENFOLD_FUZZ_CHECK(points.has_value(), "Cp437ToUtf8 made malformed UTF-8 of " + detail);
  RENFOLD_FUZZ_CHECK(points->size() == cp437.size(), "not one character per byte: " + detail);
  for (std::size_t i = 0; i < cp437.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(cp437[i]);
    RENFOLD_FUZZ_CHECK((*points)[i] == host::Cp437ToUnicode(byte),
                       "Cp437ToUtf8 and Cp437ToUnicode differ: " + detail);
    RENFOLD_FUZZ_CHECK(host::UnicodeToCp437((*points)[i]) == byte,
                       "UnicodeToCp437 does not undo Cp437ToUnicode: " + detail);
    const char32_t glyph = host::Cp437Glyph(byte);
    if (byte != 0 && byte != 0xFF) {
      RENFOLD_FUZZ_CHECK(host::UnicodeToCp437(glyph) == byte,
                         "the screen symbol does not lead back to its byte: " + detail);
    }
  }
  const auto exact = host::Utf8ToCp437Exact(utf8);
  RENFOLD_FUZZ_CHECK(exact && *exact == cp437, "exact round trip lost " + detail);
  RENFOLD_FUZZ_CHECK(host::Utf8ToCp437(utf8) == cp437, "lossy round trip lost " + detail);
}

void CheckUtf8Text(std::string_view utf8) {
  const std::string detail = "UTF-8 " + Escaped(utf8);
  const auto exact = host::Utf8ToCp437Exact(utf8);
  const std::string lossy = host::Utf8ToCp437(utf8);
  RENFOLD_FUZZ_CHECK(lossy.size() <= utf8.size(), "the lossy conversion grew: " + detail);

  // What the exact conversion must give, from this file's own decoder.
  std::optional<std::string> expected;
  if (const auto points = DecodeUtf8(utf8)) {
    expected.emplace();
    for (const char32_t cp : *points) {
      const auto byte = host::UnicodeToCp437(cp);
      if (!byte || host::Cp437ToUnicode(*byte) != cp) {
        expected.reset();
        break;
      }
      *expected += static_cast<char>(*byte);
    }
  }
  RENFOLD_FUZZ_CHECK(exact.has_value() == expected.has_value(),
                     "the exact conversion accepts wrongly: " + detail);
  if (exact) {
    RENFOLD_FUZZ_CHECK(*exact == *expected, "the exact conversion gives wrong bytes: " + detail);
    RENFOLD_FUZZ_CHECK(lossy == *exact, "exact and lossy conversions disagree: " + detail);
    RENFOLD_FUZZ_CHECK(host::Cp437ToUtf8(*exact) == utf8,
                       "the exact result does not lead back: " + detail);
  }
  // The lossy result is code page 437 text like any other.
  RENFOLD_FUZZ_CHECK(host::Utf8ToCp437(host::Cp437ToUtf8(lossy)) == lossy,
                     "the lossy result does not survive a round trip: " + detail);
}

// The byte-by-byte decoder gives what this file's decoder gives for well-formed text, and only
// characters (no surrogates, nothing beyond U+10FFFF) for any text.
void CheckDecoder(std::string_view bytes) {
  host::Utf8Decoder decoder;
  std::u32string points;
  bool dropped = false;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto step = decoder.Feed(static_cast<std::uint8_t>(bytes[i]));
    if (step.kind == host::Utf8Step::Kind::Character) {
      const char32_t cp = step.codePoint;
      RENFOLD_FUZZ_CHECK(cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF),
                         "the decoder made a code point that is no character: " + Escaped(bytes));
      points += cp;
    }
    dropped |=
        step.kind == host::Utf8Step::Kind::Invalid || step.kind == host::Utf8Step::Kind::Broken;
    if (step.kind != host::Utf8Step::Kind::Broken) ++i;  // a broken-off byte is fed again
  }
  dropped |= decoder.InCharacter();
  const auto expected = DecodeUtf8(bytes);
  RENFOLD_FUZZ_CHECK(expected.has_value() == !dropped,
                     "the decoder and well-formedness disagree: " + Escaped(bytes));
  if (expected) {
    RENFOLD_FUZZ_CHECK(points == *expected,
                       "the decoder gives other characters: " + Escaped(bytes));
  }
}

// A code point from four input bytes: its UTF-8 form decodes back to it.
void CheckCodePoint(char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return;
  std::string utf8;
  host::AppendUtf8(utf8, cp);
  const auto points = DecodeUtf8(utf8);
  RENFOLD_FUZZ_CHECK(points && points->size() == 1 && (*points)[0] == cp,
                     "AppendUtf8 gave a wrong form: " + Escaped(utf8));
  CheckUtf8Text(utf8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckCp437Text(bytes);
  CheckUtf8Text(bytes);
  CheckDecoder(bytes);
  if (size >= 4) {
    const char32_t cp = (char32_t{data[0]} << 16 | char32_t{data[1]} << 8 | data[2]) % 0x110000;
    CheckCodePoint(cp);
  }
  return 0;
}
