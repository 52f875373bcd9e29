#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace renfold::probe {

// An open file descriptor, closed with its owner.
class ProbeFd {
 public:
  // The mode is that of a file the flags create (O_CREAT); without it the new file's mode would be
  // whatever the stack held.
  ProbeFd(const std::string& path, int flags)
      : fd_(::open(path.c_str(), flags | O_CLOEXEC, 0644)) {}
  ProbeFd(const ProbeFd&) = delete;
  ProbeFd& operator=(const ProbeFd&) = delete;
  ~ProbeFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool IsOpen() const { return fd_ >= 0; }
  int Get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace renfold::probe
