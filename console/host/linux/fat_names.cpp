/*
 * Upper-cases DOS names, judges whether they fit 8.3, and matches or makes the names of FAT
 * entries. Names are compared as code page 437 bytes, so a UTF-8 host name is converted first, and
 * one that has no exact conversion matches nothing.
 */
#include "console/host/linux/fat_names.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/host/cp437.h"

namespace renfold::host::linux_host {
namespace {

constexpr std::size_t kBaseLength = 8;
constexpr std::size_t kExtensionLength = 3;

// Code page 437's accented letters in both cases: the small letter and its capital.
constexpr std::array<std::array<std::uint8_t, 2>, 8> kAccentedPairs = {{
    {0x81, 0x9A},  // ü Ü
    {0x82, 0x90},  // é É
    {0x84, 0x8E},  // ä Ä
    {0x86, 0x8F},  // å Å
    {0x87, 0x80},  // ç Ç
    {0x91, 0x92},  // æ Æ
    {0x94, 0x99},  // ö Ö
    {0xA4, 0xA5},  // ñ Ñ
}};

char FatUpper(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  // Unsigned, because where char is signed 0x82 would read as -126 and match no pair; as 0x82 it
  // becomes 0x90.
  const auto byte = static_cast<std::uint8_t>(c);
  for (const auto& pair : kAccentedPairs) {
    if (pair[0] == byte) return static_cast<char>(pair[1]);
  }
  return c;
}

bool IsShortNameCharacter(char c) {
  const auto byte = static_cast<std::uint8_t>(c);
  if (byte < 0x20) return false;
  constexpr std::string_view kNotInShortNames = " \"*+,./:;<=>?[\\]|";
  return kNotInShortNames.find(c) == std::string_view::npos;
}

bool IsShortNamePart(std::string_view part, std::size_t longest) {
  if (part.empty() || part.size() > longest) return false;
  for (const char c : part) {
    if (!IsShortNameCharacter(c)) return false;
  }
  return true;
}

bool IsName(std::string_view utf8, std::string_view upperName, bool onlyShortNames) {
  const std::optional<std::string> name = Utf8ToCp437Exact(utf8);
  // A long name counts only if it is 8.3 itself: "Read Me.txt" is refused for its blank.
  if (!name || (onlyShortNames && !IsFatShortName(*name))) return false;
  return FatUpperName(*name) == upperName;
}

}  // namespace

std::string FatUpperName(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = FatUpper(c);
  return upper;
}

bool IsFatShortName(std::string_view name) {
  // Splits at the first dot: "A.B.C" leaves "B.C", refused for its dot, and ".GIT" fails on its
  // empty base.
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return IsShortNamePart(name, kBaseLength);
  return IsShortNamePart(name.substr(0, dot), kBaseLength) &&
         IsShortNamePart(name.substr(dot + 1), kExtensionLength);
}

bool FatEntryIs(std::string_view shortName, std::string_view longName, std::string_view upperName) {
  return IsName(shortName, upperName, false) ||
         (!longName.empty() && IsName(longName, upperName, true));
}

std::optional<std::string> FatNewEntryName(std::string_view name) {
  if (!IsFatShortName(name)) return std::nullopt;
  // Upper-cased before the conversion, since FatUpper works on code page 437 bytes, not UTF-8.
  return Cp437ToUtf8(FatUpperName(name));
}

}  // namespace renfold::host::linux_host
