# Run by CPack on its staging folder before it makes the package: takes the compilers' .comment
# sections (their version strings) out of every ELF file, as Debian's own stripping does.
file(GLOB_RECURSE renfold_staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(staged IN LISTS renfold_staged)
  if(IS_SYMLINK "${staged}")
    continue()
  endif()
  file(READ "${staged}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    execute_process(COMMAND "${CPACK_RENFOLD_OBJCOPY}" --remove-section=.comment "${staged}"
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "objcopy could not take .comment out of ${staged}")
    endif()
  endif()
endforeach()
