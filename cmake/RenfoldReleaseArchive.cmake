# Run by cpack once it has made the tarball: packs the staged tree again with GNU tar, its entries
# in name order. cpack's own archive takes them in the order the file system lists a folder,
# which differs from one file system to another, so that the same build packed on two machines
# would give two tarballs. Owners, time stamps, the folders' permissions (made under the umask)
# and the compression are made fixed as well.
find_program(RENFOLD_TAR NAMES tar gtar REQUIRED)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(top "${CPACK_TEMPORARY_DIRECTORY}" NAME)
  get_filename_component(staging "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY)
  execute_process(
    COMMAND "${RENFOLD_TAR}" --sort=name --format=gnu --owner=0 --group=0 --numeric-owner
      --mode=u+rwX,go=rX "--mtime=@$ENV{SOURCE_DATE_EPOCH}" -C "${staging}" -cf - "${top}"
    COMMAND "${CPACK_RENFOLD_GZIP}" -9n
    OUTPUT_FILE "${package}.new"
    RESULTS_VARIABLE results)
  if(NOT results STREQUAL "0;0")
    message(FATAL_ERROR "Packing ${package} in name order failed (tar, gzip: ${results})")
  endif()
  file(RENAME "${package}.new" "${package}")
endforeach()
