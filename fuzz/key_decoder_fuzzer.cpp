// The key decoder on any terminal input: the same key events and the same cursor report whether
// the bytes come all at once, one at a time or in chunks of any size, and never more events than
// bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/host/terminal/key_decoder.h"
#include "fuzz/fuzz_support.h"

namespace {

using renfold::host::CellPos;
using renfold::host::KeyEvent;
using renfold::host::terminal::KeyDecoder;

struct Decoded {
  std::vector<KeyEvent> events;
  std::optional<CellPos> report;
};

bool SameEvent(const KeyEvent& a, const KeyEvent& b) {
  return a.scan == b.scan && a.extended == b.extended && a.release == b.release &&
         a.ctrl == b.ctrl && a.alt == b.alt && a.shift == b.shift && a.givesKey == b.givesKey &&
         a.key == b.key;
}

bool SameReport(const std::optional<CellPos>& a, const std::optional<CellPos>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->row == b->row && a->column == b->column);
}

bool Same(const Decoded& a, const Decoded& b) {
  if (a.events.size() != b.events.size() || !SameReport(a.report, b.report)) return false;
  for (std::size_t i = 0; i < a.events.size(); ++i) {
    if (!SameEvent(a.events[i], b.events[i])) return false;
  }
  return true;
}

// Feeds the bytes in pieces of the given sizes (cycled), taking the events after every piece as
// the terminal keyboard does, and lets a pending Esc time out at the end.
Decoded Decode(std::string_view bytes, bool expectReport, const std::vector<std::size_t>& sizes) {
  KeyDecoder decoder;
  if (expectReport) decoder.ExpectCursorReport();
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
  out.report = decoder.TakeCursorReport();
  return out;
}

// The same, a byte at a time through the single-byte entry.
Decoded DecodeBytewise(std::string_view bytes, bool expectReport) {
  KeyDecoder decoder;
  if (expectReport) decoder.ExpectCursorReport();
  for (const char c : bytes) decoder.Feed(static_cast<std::uint8_t>(c));
  decoder.ResolvePending();
  return Decoded{decoder.TakeEvents(), decoder.TakeCursorReport()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  renfold::fuzz::FuzzInput input(data, size);
  const std::uint8_t flags = input.Byte();
  const bool expectReport = (flags & 1) != 0;
  // Chunk sizes 1 to 8, chosen by the next bytes of the input.
  const std::uint8_t chunking = input.Byte();
  std::vector<std::size_t> sizes;
  for (int i = 0; i < 4; ++i) sizes.push_back(((chunking >> (2 * i)) & 3) * 2 + (flags >> 7) + 1);
  const std::string_view bytes = input.Rest();
  const std::string detail = renfold::fuzz::Escaped(bytes);

  const Decoded whole = Decode(bytes, expectReport, {bytes.size() + 1});
  RENFOLD_FUZZ_CHECK(whole.events.size() <= bytes.size(), "more events than bytes: " + detail);
  RENFOLD_FUZZ_CHECK(Same(whole, DecodeBytewise(bytes, expectReport)),
                     "whole and byte by byte differ: " + detail);
  RENFOLD_FUZZ_CHECK(Same(whole, Decode(bytes, expectReport, {1})),
                     "whole and one-byte pieces differ: " + detail);
  RENFOLD_FUZZ_CHECK(Same(whole, Decode(bytes, expectReport, sizes)),
                     "whole and chunks differ: " + detail);
  return 0;
}
