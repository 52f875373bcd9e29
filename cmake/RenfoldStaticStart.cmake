# The static link of renfold, and its start files. For a static link the compiler takes
# crtbeginT.o, which registers the whole binary's .eh_frame with the unwinder; the first exception
# thrown then sorts every entry of it (about 6M instructions, milliseconds). The crtbegin.o of
# dynamic programs registers nothing: with the linker's .eh_frame_hdr table the unwinder finds each
# frame by a binary search there instead, as in any dynamic or static-pie program. It is put in a
# folder of the build tree under the static name, and the compiler looks there first (-B).
#
# With RENFOLD_STATIC_PIE the program is linked -static-pie instead (the Debian package does, for
# the address-space randomisation that every other program there gets): its start files are those
# of a position-independent program, which register nothing either. Measured against the plain
# static link (bench/process, side by side): about 20 us more per run (5% of a scripted rename),
# from 2259 relocations applied at start (31k instructions) and 4 more page faults.
function(renfold_static_start_files target)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=crtbegin.o
    OUTPUT_VARIABLE crtbegin OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(failed OR NOT IS_ABSOLUTE "${crtbegin}" OR NOT EXISTS "${crtbegin}")
    message(STATUS "renfold: no crtbegin.o found, the static link keeps the compiler's start files")
    return()
  endif()
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/static-start)
  configure_file(${crtbegin} ${folder}/crtbeginT.o COPYONLY)
  target_link_options(${target} PRIVATE -B${folder}/ -Wl,--eh-frame-hdr)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${folder}/crtbeginT.o)
endfunction()

function(renfold_static_link target)
  if(NOT RENFOLD_STATIC_PIE)
    target_link_options(${target} PRIVATE -static)
    renfold_static_start_files(${target})
    return()
  endif()
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
  check_cxx_source_compiles("int main() { return 0; }" RENFOLD_LINKS_STATIC_PIE)
  if(NOT RENFOLD_LINKS_STATIC_PIE)
    message(FATAL_ERROR "RENFOLD_STATIC_PIE is ON but ${CMAKE_CXX_COMPILER} cannot link with "
      "-static-pie (it needs the C library's rcrt1.o). Configure with -DRENFOLD_STATIC_PIE=OFF.")
  endif()
  # -static-pie makes the link; the -fPIE -pie before it (which it overrides) are the flags that
  # checkers of build logs look for on the link of a position-independent program.
  target_link_options(${target} PRIVATE -fPIE -pie -static-pie)
endfunction()
