// The start of the dialogue's code, which both programs link alike (this object first), in each
// of the two runs of code the compiler makes: the code as written, and the unlikely parts of
// functions (the raising of errors, say) that it moves to the front of the code section. The
// fatal report counts its locations from here, so that both programs give the same location for
// the same failure.
extern "C" [[gnu::used, gnu::noinline, gnu::visibility("default")]] void
renfold_program_code_origin() {
  // Not empty, so that no other function can share its address.
  asm volatile("");
}

extern "C" [[gnu::used, gnu::noinline, gnu::cold, gnu::visibility("default")]] void
renfold_program_cold_code_origin() {
  asm volatile("");
}
