#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pty_terminal.h"
#include "unique_fd.h"

namespace renfold::test {

// A file in memory (no path), closed on exec.
UniqueFd MemoryFile(const char* name);
// A memory file holding the bytes, read from its start.
UniqueFd FileHolding(std::string_view bytes);
// Everything a file holds.
std::string ContentsOf(int fd);

// A program run with its standard input read from a given byte string and/or its standard
// output written to a file, while its controlling terminal (and standard error) stays a
// pseudo-terminal, so that "is the console" is decided against a real terminal.
class RedirectedRun {
 public:
  struct Options {
    Launch launch;                     // stdinFd and stdoutFd are set by the run
    std::optional<std::string> input;  // standard input's bytes; none: the terminal
    bool captureOutput = true;         // standard output to a file; false: the terminal
    int rows = 25;
    int columns = 80;
    bool asJob = false;          // started as a job (PtyTerminal::StartAsJob)
    bool answersQueries = true;  // the terminal answers the program's queries
    std::optional<int> keyboardFlagsAnswer =
        std::nullopt;  // it answers the keyboard-flags query so
    int inputFd = -1;  // standard input from this descriptor (not owned), when input is none
  };

  explicit RedirectedRun(Options options);

  PtyTerminal& Terminal() { return terminal_; }
  // Everything written to standard output so far (empty when it is the terminal).
  std::string Output() const;
  // Waits until the output written so far ends with the text.
  testing::AssertionResult WaitForOutputEnding(std::string_view tail, std::string_view what);

 private:
  UniqueFd input_;
  UniqueFd output_;
  PtyTerminal terminal_;
};

}  // namespace renfold::test
