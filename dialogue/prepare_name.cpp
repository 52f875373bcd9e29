#include "dialogue/prepare_name.h"

#include <utility>

#include "console/host/ascii.h"

namespace renfold::dialogue {
namespace {

constexpr std::size_t kDriveLength = 2;
constexpr std::size_t kBaseLimit = 8;
// A typed dot keeps 3 characters after it. A dot inserted before the 9th character of a name
// keeps the 9th to the 12th: 4 characters.
constexpr std::size_t kTypedExtensionLimit = 3;
constexpr std::size_t kInsertedExtensionLimit = 4;

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool IsRefusedCharacter(char c) {
  constexpr std::string_view kRefused = "\"+,:;<=>[]|";
  return static_cast<unsigned char>(c) < 32 || kRefused.find(c) != std::string_view::npos;
}

bool IsWildcard(char c) {
  return c == '*' || c == '?';
}

// What the scan knows about the name it is in; all of it starts afresh after a separator.
struct NameState {
  std::size_t start = 0;      // where the name begins in the prepared name
  std::size_t base = 0;       // characters stored before the dot
  std::size_t extension = 0;  // characters stored after the dot
  int dots = 0;               // 1 while the name is ".", 2 while it is ".."
  bool hasDot = false;
  bool insertedDot = false;
  bool wildcard = false;
};

class Preparer {
 public:
  std::optional<std::string> Run(std::string_view path) {
    if (path.size() < kDriveLength) return std::nullopt;
    out_.push_back(host::AsciiUpper(path[0]));
    out_.push_back(path[1]);
    name_.start = out_.size();
    for (const char raw : path.substr(kDriveLength)) {
      if (!Take(host::AsciiUpper(raw))) return std::nullopt;
    }
    if (!ResolveDots()) return std::nullopt;
    if (name_.wildcard) return std::nullopt;
    return std::move(out_);
  }

 private:
  bool Take(char c) {
    if (IsSeparator(c)) return TakeSeparator(c);
    if (c == '.') return TakeDot();
    return TakeOther(c);
  }

  bool TakeSeparator(char c) {
    const bool resolved = name_.dots != 0;
    if (!ResolveDots()) return false;
    if (!resolved && !Store(c)) return false;
    name_ = NameState{};
    name_.start = out_.size();
    return true;
  }

  bool TakeDot() {
    if (name_.dots == 2) return false;
    if (name_.dots == 1 || out_.size() == name_.start) {
      ++name_.dots;
      return Store('.');
    }
    if (name_.hasDot) return false;
    name_.hasDot = true;
    return Store('.');
  }

  bool TakeOther(char c) {
    if (IsRefusedCharacter(c) || name_.dots != 0) return false;
    if (IsWildcard(c)) name_.wildcard = true;
    if (!name_.hasDot) {
      if (name_.base < kBaseLimit) {
        ++name_.base;
        return Store(c);
      }
      name_.hasDot = true;
      name_.insertedDot = true;
      if (!Store('.')) return false;
    }
    const std::size_t limit = name_.insertedDot ? kInsertedExtensionLimit : kTypedExtensionLimit;
    if (name_.extension >= limit) return true;  // dropped without notice
    ++name_.extension;
    return Store(c);
  }

  // Removes a name "." (the separator before it stays) or a name ".." together with the name
  // before it; ".." with no name before it (right after the root) is refused.
  bool ResolveDots() {
    if (name_.dots == 0) return true;
    out_.resize(name_.start);
    if (name_.dots == 1) return true;
    // The separator before ".." is the last character now; look for the one before it.
    for (std::size_t i = out_.size() - 1; i > kDriveLength; --i) {
      if (IsSeparator(out_[i - 1])) {
        out_.resize(i);
        return true;
      }
    }
    return false;
  }

  bool Store(char c) {
    if (out_.size() >= kPreparedNameLimit) return false;
    out_.push_back(c);
    return true;
  }

  std::string out_;
  NameState name_;
};

}  // namespace

std::optional<std::string> PrepareName(std::string_view path) {
  return Preparer{}.Run(path);
}

}  // namespace renfold::dialogue
