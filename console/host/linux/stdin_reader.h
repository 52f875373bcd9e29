#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/host/dos.h"
#include "console/host/linux/input_wait.h"

namespace renfold::host::linux_host {

// Reads a redirected standard input a byte at a time for the line reader. A regular file is
// read in blocks, and after each line given out (its carriage return, or a line feed that does
// not follow one) the file offset is put back to the first byte not given out, so that the next
// reader of the same open file (a later command of a script) finds the rest; the line feed of a
// CR LF is taken with its line. Anything else, a pipe or a device, is read one byte per call:
// what it delivers cannot be given back (the line feed of a CR LF stays there for the next
// reader, since reading it could wait for a writer). Its reads wait in the program's one wait,
// so a signal ends them (StdinByte::interrupted).
class StdinReader {
 public:
  // wait: where a read of a pipe or a device blocks (not owned; nullptr: in read() itself).
  explicit StdinReader(int fd, InputWait* wait = nullptr) : fd_(fd), wait_(wait) {}

  void WaitIn(InputWait* wait) { wait_ = wait; }

  // The next byte; nothing at the end of the input, after a read error, or when a signal came
  // while the read waited.
  StdinByte Next();
  // Puts the offset back to the first byte not given out (the program is about to end).
  void GiveBackUnread();

 private:
  static constexpr std::size_t kBlock = 4096;

  bool IsRegularFile();
  // Reads what comes next into the block; its size, 0 at the end, -1 after an error, nothing
  // when a signal came first.
  std::optional<long> Fill(std::size_t want);
  bool AwaitInput();
  bool EndsLine(std::uint8_t byte);
  void TakeLineFeedOfCrLf();

  int fd_;
  InputWait* wait_;
  std::optional<bool> regular_;  // learnt at the first read
  std::array<std::uint8_t, kBlock> block_{};
  std::size_t size_ = 0;  // bytes in the block
  std::size_t at_ = 0;    // the next one to give out
  bool afterCr_ = false;  // the last byte given out was a carriage return
};

}  // namespace renfold::host::linux_host
