#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace renfold::host::linux_host {

// Reads a redirected standard input a byte at a time for the line reader. A regular file is
// read in blocks, and after each line given out (its carriage return, or a line feed that does
// not follow one) the file offset is put back to the first byte not given out, so that the next
// reader of the same open file (a later command of a script) finds the rest. Anything else, a
// pipe or a device, is read one byte per call: what it delivers cannot be given back.
class StdinReader {
 public:
  explicit StdinReader(int fd) : fd_(fd) {}

  // The next byte; nothing at the end of the input or after a read error.
  std::optional<std::uint8_t> Next();
  // Puts the offset back to the first byte not given out (the program is about to end).
  void GiveBackUnread();

 private:
  static constexpr std::size_t kBlock = 4096;

  bool IsRegularFile();
  // Reads what comes next into the block; its size, 0 at the end, -1 after an error.
  long Fill(std::size_t want);
  bool EndsLine(std::uint8_t byte);

  int fd_;
  std::optional<bool> regular_;  // learnt at the first read
  std::array<std::uint8_t, kBlock> block_{};
  std::size_t size_ = 0;  // bytes in the block
  std::size_t at_ = 0;    // the next one to give out
  bool afterCr_ = false;  // the last byte given out was a carriage return
};

}  // namespace renfold::host::linux_host
