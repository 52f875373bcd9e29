// A stand-in for librenfold-console.so planted in the current folder: if a program loads it, it
// says so on standard error and ends the process with status 86 before the program can run.
#include <unistd.h>

namespace {

[[gnu::constructor]] void Planted() {
  static const char kMessage[] = "PLANTED LIBRARY LOADED\n";
  [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  _exit(86);
}

}  // namespace
