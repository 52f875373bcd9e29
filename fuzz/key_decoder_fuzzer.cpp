// The key decoder on any terminal input, key events reported in full or not, answers expected or
// not: the same key events and the same answers of the terminal whether the bytes come all at once,
// one at a time or in chunks of any size; never more events than bytes; plain text is typing.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/host/cp437.h"
#include "console/host/terminal/key_decoder.h"
#include "fuzz/fuzz_support.h"

namespace {

using renfold::host::CellPos;
using renfold::host::KeyEvent;
using renfold::host::terminal::KeyDecoder;

// How the decoder is set up before the bytes arrive.
struct Setup {
  bool expectReport = false;    // a cursor-position query is outstanding
  bool fullKeyReports = false;  // the terminal reports key events in full
  bool expectColour = false;    // a cursor-colour query is outstanding
};

struct Decoded {
  std::vector<KeyEvent> events;
  std::optional<CellPos> report;
  std::optional<int> keyboardFlags;
  bool attributesAnswer = false;
  std::optional<std::string> cursorColour;
};

KeyDecoder Prepared(const Setup& setup) {
  KeyDecoder decoder;
  if (setup.expectReport) decoder.ExpectCursorReport();
  if (setup.expectColour) decoder.ExpectCursorColourAnswer();
  decoder.SetFullKeyReports(setup.fullKeyReports);
  return decoder;
}

// What the decoder holds besides the events, taken at the end.
void TakeAnswers(KeyDecoder& decoder, Decoded& out) {
  out.report = decoder.TakeCursorReport();
  out.keyboardFlags = decoder.TakeKeyboardFlags();
  out.attributesAnswer = decoder.TakeAttributesAnswer();
  out.cursorColour = decoder.TakeCursorColourAnswer();
}

bool SameEvent(const KeyEvent& a, const KeyEvent& b) {
  return a.scan == b.scan && a.extended == b.extended && a.release == b.release &&
         a.ctrl == b.ctrl && a.alt == b.alt && a.shift == b.shift && a.givesKey == b.givesKey &&
         a.key == b.key && a.unplaceable == b.unplaceable;
}

bool SameReport(const std::optional<CellPos>& a, const std::optional<CellPos>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->row == b->row && a->column == b->column);
}

bool Same(const Decoded& a, const Decoded& b) {
  if (a.events.size() != b.events.size() || !SameReport(a.report, b.report) ||
      a.keyboardFlags != b.keyboardFlags || a.attributesAnswer != b.attributesAnswer ||
      a.cursorColour != b.cursorColour) {
    return false;
  }
  for (std::size_t i = 0; i < a.events.size(); ++i) {
    if (!SameEvent(a.events[i], b.events[i])) return false;
  }
  return true;
}

// Feeds the bytes in pieces of the given sizes (cycled), taking the events after every piece as
// the terminal keyboard does, and lets a pending Esc time out at the end.
Decoded Decode(std::string_view bytes, const Setup& setup, const std::vector<std::size_t>& sizes) {
  KeyDecoder decoder = Prepared(setup);
  Decoded out;
  for (std::size_t at = 0, piece = 0; at < bytes.size(); ++piece) {
    const auto n = sizes[piece % sizes.size()];
    decoder.Feed(bytes.substr(at, n));
    at += n;
    for (const auto& event : decoder.TakeEvents()) out.events.push_back(event);
    RENFOLD_FUZZ_CHECK(out.events.size() <= at,
                       "more events than bytes after " + std::to_string(at) + " bytes");
  }
  decoder.ResolvePending();
  RENFOLD_FUZZ_CHECK(!decoder.EscapePending(), "an Esc still pending after the time-out");
  for (const auto& event : decoder.TakeEvents()) out.events.push_back(event);
  TakeAnswers(decoder, out);
  return out;
}

// The same, a byte at a time through the single-byte entry.
Decoded DecodeBytewise(std::string_view bytes, const Setup& setup) {
  KeyDecoder decoder = Prepared(setup);
  for (const char c : bytes) decoder.Feed(static_cast<std::uint8_t>(c));
  decoder.ResolvePending();
  Decoded out{decoder.TakeEvents(), {}, {}, false, {}};
  TakeAnswers(decoder, out);
  return out;
}

// Text without control characters (no ESC, so no sequences) is typing: one press per character
// that code page 437 has, giving that byte; one that beeps and types nothing for each it lacks.
void CheckPlainText(std::string_view bytes, const Decoded& decoded, const std::string& detail) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return;
  }
  const auto points = renfold::fuzz::DecodeUtf8(bytes);
  if (!points) return;
  std::string expected;
  std::size_t expectedBeeps = 0;
  for (const char32_t cp : *points) {
    const auto byte = cp < 0x80 ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(cp))
                                : renfold::host::UnicodeToCp437(cp);
    if (byte && *byte >= 0x20) {
      expected += static_cast<char>(*byte);
    } else {
      ++expectedBeeps;
    }
  }
  std::string typed;
  std::size_t beeps = 0;
  for (const auto& event : decoded.events) {
    if (event.unplaceable) {
      RENFOLD_FUZZ_CHECK(!event.givesKey && !event.release, "a beep gave a key: " + detail);
      ++beeps;
      continue;
    }
    RENFOLD_FUZZ_CHECK(event.givesKey && !event.release, "typing gave another event: " + detail);
    typed += static_cast<char>(event.key.character);
  }
  RENFOLD_FUZZ_CHECK(typed == expected, "typing gave other characters: " + detail);
  RENFOLD_FUZZ_CHECK(beeps == expectedBeeps, "a beep for each character 437 lacks: " + detail);
}

// A terminal's string (OSC, DCS, APC, PM) with the text inside is never typed: before the same
// text typed, the whole types only what the text alone does.
void CheckStringNotTyped(std::string_view bytes, const Setup& setup, const Decoded& alone,
                         const std::string& detail) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return;
  }
  for (const char introducer : {']', 'P', '_', '^'}) {
    const std::string wrapped =
        std::string("\x1b") + introducer + "s" + std::string(bytes) + "\x1b\\" + std::string(bytes);
    const Decoded decoded = Decode(wrapped, setup, {wrapped.size() + 1});
    RENFOLD_FUZZ_CHECK(decoded.events.size() == alone.events.size(),
                       "a string was typed: " + detail);
    for (std::size_t i = 0; i < alone.events.size(); ++i) {
      RENFOLD_FUZZ_CHECK(SameEvent(decoded.events[i], alone.events[i]),
                         "a string changed the keys after it: " + detail);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  renfold::fuzz::FuzzInput input(data, size);
  const std::uint8_t flags = input.Byte();
  const Setup setup{(flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0};
  // Chunk sizes 1 to 8, chosen by the next bytes of the input.
  const std::uint8_t chunking = input.Byte();
  std::vector<std::size_t> sizes;
  for (int i = 0; i < 4; ++i) sizes.push_back(((chunking >> (2 * i)) & 3) * 2 + (flags >> 7) + 1);
  const std::string_view bytes = input.Rest();
  const std::string detail = renfold::fuzz::Escaped(bytes);

  const Decoded whole = Decode(bytes, setup, {bytes.size() + 1});
  RENFOLD_FUZZ_CHECK(whole.events.size() <= bytes.size(), "more events than bytes: " + detail);
  RENFOLD_FUZZ_CHECK(Same(whole, DecodeBytewise(bytes, setup)),
                     "whole and byte by byte differ: " + detail);
  RENFOLD_FUZZ_CHECK(Same(whole, Decode(bytes, setup, {1})),
                     "whole and one-byte pieces differ: " + detail);
  RENFOLD_FUZZ_CHECK(Same(whole, Decode(bytes, setup, sizes)),
                     "whole and chunks differ: " + detail);
  CheckPlainText(bytes, whole, detail);
  CheckStringNotTyped(bytes, setup, whole, detail);
  return 0;
}
