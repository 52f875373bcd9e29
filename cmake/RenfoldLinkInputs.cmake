# The files that the links of the installed binaries take in (objects and archives, the C and C++
# libraries' among them), listed by the linker in link-inputs/<target>.d of the build folder. The
# Debian package names, from these lists, the source packages of what is linked in statically
# (Built-Using, debian/built-using). Linkers without --dependency-file leave no lists.
include(CheckLinkerFlag)
set(RENFOLD_LINK_INPUTS_DIR ${CMAKE_BINARY_DIR}/link-inputs)
check_linker_flag(CXX "LINKER:--dependency-file=${CMAKE_BINARY_DIR}/CMakeFiles/link-inputs-check.d"
  RENFOLD_LINKER_LISTS_INPUTS)

function(renfold_list_link_inputs)
  if(NOT RENFOLD_LINKER_LISTS_INPUTS)
    return()
  endif()
  file(MAKE_DIRECTORY ${RENFOLD_LINK_INPUTS_DIR})
  foreach(target IN LISTS ARGN)
    target_link_options(${target} PRIVATE
      "LINKER:--dependency-file=${RENFOLD_LINK_INPUTS_DIR}/${target}.d")
  endforeach()
endfunction()
