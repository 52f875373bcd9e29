#include "dialogue/path_checks.h"

#include <cstddef>

#include "console/host/ascii.h"
#include "dialogue/dialogue_markers.h"

namespace renfold::dialogue {
namespace {

constexpr std::size_t kMaxNameLength = 11;

}  // namespace

bool HasDriveSpec(std::string_view path) {
  return path.size() >= 3 && path[1] == ':' && path[2] == '\\';
}

void ScanComponentLengths(std::string& workPath, std::string& lengthFault) {
  std::string_view rest = workPath;
  while (!rest.empty()) {
    const std::size_t found = rest.find('\\');
    const std::size_t position = found == std::string_view::npos ? 0 : found + 1;  // 1-based
    if ((position == 0 && rest.size() > kMaxNameLength) || position > kMaxNameLength + 1) {
      // One character assigned: GCC 12 warns falsely on assigning the string itself.
      static_assert(marker::kTooLong.size() == 1);
      lengthFault.assign(1, marker::kTooLong.front());
      break;
    }
    lengthFault.clear();
    if (position == 0) break;
    rest.remove_prefix(position);  // the name and its backslash are consumed
  }
  workPath = std::string(rest);
}

std::string DisplayForm(std::string_view path) {
  return host::AsciiUpperCased(path);
}

std::string NormaliseReply(std::string_view reply) {
  if (reply.empty() || reply.front() == ' ') return "";
  return std::string(1, host::AsciiUpper(reply.front()));
}

}  // namespace renfold::dialogue
