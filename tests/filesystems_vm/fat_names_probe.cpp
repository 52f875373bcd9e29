// A tool of the emulated PC's file-system suite: lists a FAT folder's entries as the kernel keeps
// them on the volume, one a line, "SHORT LONG" in hex (LONG is "-" for an entry without a long
// name), so that a test sees the short names that the rename made, whatever the program thinks.
//
//   fat_names_probe FOLDER
#include <fcntl.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

std::string Hex(std::string_view bytes) {
  static constexpr std::string_view kDigits = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
  }
  return out;
}

std::string_view NameOf(const __fat_dirent& entry) {
  const std::size_t length = entry.d_reclen;
  return {entry.d_name, length < sizeof entry.d_name ? length : 0};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: fat_names_probe FOLDER\n", stderr);
    return 2;
  }
  const int folder = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    std::perror(argv[1]);
    return 1;
  }
  std::array<__fat_dirent, 2> both{};
  for (;;) {
    const int got = ::ioctl(folder, VFAT_IOCTL_READDIR_BOTH, both.data());
    if (got < 0) {
      std::perror("VFAT_IOCTL_READDIR_BOTH");
      return 1;
    }
    if (got == 0) break;
    const std::string_view shortName = NameOf(both[0]);
    if (shortName == "." || shortName == "..") continue;
    const std::string_view longName = NameOf(both[1]);
    std::printf("%s %s\n", Hex(shortName).c_str(),
                longName.empty() ? "-" : Hex(longName).c_str());
  }
  ::close(folder);
  return 0;
}
