#include "dialogue/path_checks.h"

namespace renfold::dialogue {
namespace {

constexpr std::size_t kMaxNameLength = 11;

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool HasDriveSpec(std::string_view path) {
  return path.size() >= 3 && path[1] == ':' && path[2] == '\\';
}

void ScanComponentLengths(std::string& workPath, std::string& lengthFault) {
  for (;;) {
    const std::size_t length = workPath.size();
    if (length == 0) return;
    const std::size_t found = workPath.find('\\');
    const std::size_t position = found == std::string::npos ? 0 : found + 1;  // 1-based, 0: none
    if ((position == 0 && length > kMaxNameLength) || position > kMaxNameLength + 1) {
      lengthFault = "Y";
      return;
    }
    lengthFault.clear();
    if (position == 0) return;
    workPath.erase(0, position);
  }
}

std::string DisplayForm(std::string_view path) {
  std::string shown(path);
  for (char& c : shown) c = Upper(c);
  return shown;
}

std::string NormaliseReply(std::string_view reply) {
  if (reply.empty() || reply.front() == ' ') return "";
  return std::string(1, Upper(reply.front()));
}

}  // namespace renfold::dialogue
