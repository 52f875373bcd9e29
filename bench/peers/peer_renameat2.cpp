// The least a rename can cost: one renameat2 call that never replaces, in a static program.
// The benchmarks run it beside renfold as the floor of a scripted rename.
#include <fcntl.h>
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  return ::renameat2(AT_FDCWD, argv[1], AT_FDCWD, argv[2], RENAME_NOREPLACE) == 0 ? 0 : 1;
}
