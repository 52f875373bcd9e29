// The first code of the program's own (this file is linked before the rest of it): the fatal
// report counts its locations from here, so that both programs, which lay out their own code
// alike, give the same location for the same failure wherever their console lies.
extern "C" [[gnu::used, gnu::noinline, gnu::visibility("default")]] void
renfold_program_code_origin() {
  // Not empty, so that no other function can share its address.
  asm volatile("");
}
