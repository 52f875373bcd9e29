# Links the console's objects into one relocatable object: OBJECTS in their order into OUTPUT,
# by the compiler driver CXX, with the grouped inline code made plain code; then its defined
# symbols are made weak (by NM and OBJCOPY), so that what it shares with the program's own
# objects is taken once, from the first definition, as the grouped copies were. References stay
# as they are: a weak reference would not pull its definition out of a static library.
execute_process(COMMAND ${CXX} -r -nostdlib -Wl,--force-group-allocation -o ${OUTPUT} ${OBJECTS}
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${NM} --defined-only --extern-only --format=posix ${OUTPUT}
  OUTPUT_VARIABLE defined COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE " [^\n]*" "" names "${defined}")
file(WRITE ${OUTPUT}.weak "${names}")
execute_process(COMMAND ${OBJCOPY} --weaken-symbols=${OUTPUT}.weak ${OUTPUT}
  COMMAND_ERROR_IS_FATAL ANY)
