# The start files of the static renfold. For a static link the compiler takes crtbeginT.o, which
# registers the whole binary's .eh_frame with the unwinder; the first exception thrown then sorts
# every entry of it (about 6M instructions, milliseconds). The crtbegin.o of dynamic programs
# registers nothing: with the linker's .eh_frame_hdr table the unwinder finds each frame by a
# binary search there instead, as in any dynamic or static-pie program. It is put in a folder of
# the build tree under the static name, and the compiler looks there first (-B).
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
