#pragma once

#include <cstdint>
#include <string>

namespace renfold::host {

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t codePoint);

// What a byte fed to the UTF-8 decoder did.
struct Utf8Step {
  enum class Kind : std::uint8_t {
    More,       // taken; the character needs more bytes
    Character,  // taken; codePoint is complete
    Invalid,    // taken and dropped: it starts no character, or it ended one that is not
                // well-formed (longer than its shortest form, a surrogate, beyond U+10FFFF)
    Broken,     // not taken: it broke off the character begun before, which is dropped; feed
                // the byte again as the start of the next one
  };
  Kind kind = Kind::More;
  char32_t codePoint = 0;
};

// Decodes UTF-8 byte by byte, so that a character may arrive in pieces. Only well-formed
// characters come out.
class Utf8Decoder {
 public:
  Utf8Step Feed(std::uint8_t byte);
  // Bytes of an unfinished character are held.
  bool InCharacter() const { return continuations_ > 0; }

 private:
  Utf8Step Start(std::uint8_t lead);

  char32_t codePoint_ = 0;
  char32_t least_ = 0;  // the smallest code point of the length begun
  int continuations_ = 0;
};

}  // namespace renfold::host
