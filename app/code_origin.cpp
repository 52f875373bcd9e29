// The first code of the program's own (this file is linked before the rest of it), in each of
// the two runs of code the compiler makes: the code as written, and the unlikely parts of
// functions (the raising of errors, say) that it moves away to the front of the code section.
// The fatal report counts its locations from these, so that both programs, which lay out their
// own code alike, give the same location for the same failure wherever their console lies.
extern "C" [[gnu::used, gnu::noinline, gnu::visibility("default")]] void
renfold_program_code_origin() {
  // Not empty, so that no other function can share its address.
  asm volatile("");
}

extern "C" [[gnu::used, gnu::noinline, gnu::cold, gnu::visibility("default")]] void
renfold_program_cold_code_origin() {
  asm volatile("");
}
