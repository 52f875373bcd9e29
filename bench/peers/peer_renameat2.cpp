// The least a scripted rename can cost: the replies read from standard input, the transcript
// (argv[3]) written to standard output in one piece, one renameat2 call that never replaces, in
// a static program. The benchmarks run it beside renfold as the floor of a scripted rename.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cstring>

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) return 2;
  char replies[4096];
  while (::read(STDIN_FILENO, replies, sizeof replies) > 0) {
  }
  if (argc == 4) {
    const std::size_t length = std::strlen(argv[3]);
    if (::write(STDOUT_FILENO, argv[3], length) != static_cast<ssize_t>(length)) return 1;
  }
  return ::renameat2(AT_FDCWD, argv[1], AT_FDCWD, argv[2], RENAME_NOREPLACE) == 0 ? 0 : 1;
}
