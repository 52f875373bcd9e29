// The start of the console layer's code, in each of the two runs of code the compiler makes (the
// code as written, and the unlikely parts that it moves to the front of the code section). This
// object is the console's first, and both programs take the console's code as one object linked
// alike (CMakeLists.txt), so a location counted from here is the same in both.
extern "C" [[gnu::used, gnu::noinline, gnu::visibility("hidden")]] void
renfold_console_code_origin() {
  // Not empty, so that no other function can share its address.
  asm volatile("");
}

extern "C" [[gnu::used, gnu::noinline, gnu::cold, gnu::visibility("hidden")]] void
renfold_console_cold_code_origin() {
  asm volatile("");
}
