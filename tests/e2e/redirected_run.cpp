/*
 * Runs a program in a pseudo-terminal with its standard input or output optionally replaced by
 * memory files. The constructor fills in the launch's descriptors, sets how the terminal answers
 * queries and only then starts the program. Output is read back from the same memory file the
 * program writes to, so it can be polled during the run.
 */
#include "redirected_run.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace renfold::test {

UniqueFd MemoryFile(const char* name) {
  UniqueFd fd(memfd_create(name, MFD_CLOEXEC));
  if (!fd.Valid()) throw std::system_error(errno, std::generic_category(), "memfd_create");
  return fd;
}

UniqueFd FileHolding(std::string_view bytes) {
  UniqueFd fd = MemoryFile("renfold-stdin");
  while (!bytes.empty()) {
    const ssize_t written = write(fd.Get(), bytes.data(), bytes.size());
    if (written < 0) throw std::system_error(errno, std::generic_category(), "write stdin");
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  // The writes left the offset at the end; a program inheriting this descriptor shares that offset
  // and would read end of file at once.
  if (lseek(fd.Get(), 0, SEEK_SET) != 0) {
    throw std::system_error(errno, std::generic_category(), "lseek stdin");
  }
  return fd;
}

std::string ContentsOf(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) throw std::system_error(errno, std::generic_category(), "fstat");
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    // pread leaves the file offset alone, which the program's own writes advance, so looking at
    // the output midway doesn't move where its next bytes land.
    const ssize_t got =
        pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

RedirectedRun::RedirectedRun(Options options) : terminal_(options.rows, options.columns) {
  // An empty string still counts as input and gives immediate end of file; inputFd is used only
  // without one.
  if (options.input) {
    input_ = FileHolding(*options.input);
    options.launch.stdinFd = input_.Get();
  } else if (options.inputFd >= 0) {
    options.launch.stdinFd = options.inputFd;
  }
  if (options.captureOutput) {
    output_ = MemoryFile("renfold-stdout");
    options.launch.stdoutFd = output_.Get();
  }
  if (!options.answersQueries) terminal_.AnswerNoQueries();
  if (options.keyboardFlagsAnswer) terminal_.AnswerKeyboardFlagsQuery(*options.keyboardFlagsAnswer);
  if (options.asJob) {
    terminal_.StartAsJob(options.launch);
  } else {
    terminal_.Start(options.launch);
  }
}

std::string RedirectedRun::Output() const {
  return output_.Valid() ? ContentsOf(output_.Get()) : std::string();
}

testing::AssertionResult RedirectedRun::WaitForOutputEnding(std::string_view tail,
                                                            std::string_view what) {
  return terminal_.WaitFor(
      [&] {
        const std::string output = Output();
        // Checked first because the subtraction is unsigned: 3 bytes of output against a 5-byte
        // tail would wrap to a huge position.
        return output.size() >= tail.size() &&
               output.compare(output.size() - tail.size(), tail.size(), tail) == 0;
      },
      what);
}

}  // namespace renfold::test
