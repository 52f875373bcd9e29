#include "console/host/utf8.h"

namespace renfold::host {

void AppendUtf8(std::string& out, char32_t cp) {
  auto put = [&out](unsigned value) { out.push_back(static_cast<char>(value)); };
  if (cp < 0x80) {
    put(cp);
  } else if (cp < 0x800) {
    put(0xC0 | (cp >> 6));
    put(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    put(0xE0 | (cp >> 12));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  } else {
    put(0xF0 | (cp >> 18));
    put(0x80 | ((cp >> 12) & 0x3F));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  }
}

Utf8Step Utf8Decoder::Start(std::uint8_t lead) {
  if (lead < 0x80) return {Utf8Step::Kind::Character, lead};
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuations_ = 1;
    codePoint_ = lead & 0x1Fu;
    least_ = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuations_ = 2;
    codePoint_ = lead & 0x0Fu;
    least_ = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuations_ = 3;
    codePoint_ = lead & 0x07u;
    least_ = 0x10000;
  } else {
    return {Utf8Step::Kind::Invalid};  // a stray continuation byte or one that starts nothing
  }
  return {Utf8Step::Kind::More};
}

Utf8Step Utf8Decoder::Feed(std::uint8_t byte) {
  if (continuations_ == 0) return Start(byte);
  if ((byte & 0xC0) != 0x80) {
    continuations_ = 0;
    return {Utf8Step::Kind::Broken};
  }
  codePoint_ = codePoint_ << 6 | (byte & 0x3Fu);
  if (--continuations_ > 0) return {Utf8Step::Kind::More};
  const bool surrogate = codePoint_ >= 0xD800 && codePoint_ <= 0xDFFF;
  if (codePoint_ < least_ || codePoint_ > 0x10FFFF || surrogate) return {Utf8Step::Kind::Invalid};
  return {Utf8Step::Kind::Character, codePoint_};
}

}  // namespace renfold::host
