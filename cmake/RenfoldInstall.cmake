# Install rules, the uninstall target and the release tarball (cmake/RenfoldRelease.cmake).
#
# Layout under the prefix: both programs in bin/, the console library as a private library in
# lib/renfold/ (where no other program looks for libraries; renfold-shared finds it through its
# $ORIGIN-relative RPATH), the manual page renfold(1), and the copyright (the licence) and the
# changelog in the doc folder.

install(TARGETS renfold renfold-shared RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS renfold_console LIBRARY DESTINATION ${RENFOLD_PRIVATE_LIBDIR} NAMELINK_SKIP)

# Manual pages and the changelog are installed compressed, the way Debian keeps them:
# maximum compression and no time stamp, so the package's bytes do not depend on the build time.
find_program(RENFOLD_GZIP gzip REQUIRED)
set(RENFOLD_DOC_BUILD_DIR ${CMAKE_BINARY_DIR}/doc)

function(renfold_gzipped_file source name)
  set(copy ${RENFOLD_DOC_BUILD_DIR}/${name})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${RENFOLD_GZIP} -9nf ${copy}
    DEPENDS ${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
endfunction()

renfold_gzipped_file(${PROJECT_SOURCE_DIR}/man/renfold.1 renfold.1)

# The changelog is debian/changelog, the project's own (one for the install, the Debian package
# and the release's date); the copyright file is the licence in the machine-readable copyright
# format.
renfold_gzipped_file(${PROJECT_SOURCE_DIR}/debian/changelog changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE RENFOLD_LICENSE_TEXT)
string(FIND "${RENFOLD_LICENSE_TEXT}" "Permission" RENFOLD_LICENSE_START)
string(SUBSTRING "${RENFOLD_LICENSE_TEXT}" ${RENFOLD_LICENSE_START} -1 RENFOLD_LICENSE_TEXT)
string(STRIP "${RENFOLD_LICENSE_TEXT}" RENFOLD_LICENSE_TEXT)
string(REGEX REPLACE "\n\n" "\n.\n" RENFOLD_LICENSE_TEXT "${RENFOLD_LICENSE_TEXT}")
string(REGEX REPLACE "\n" "\n " RENFOLD_LICENSE_TEXT " ${RENFOLD_LICENSE_TEXT}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${RENFOLD_DOC_BUILD_DIR}/copyright @ONLY)

add_custom_target(renfold_docs ALL DEPENDS
  ${RENFOLD_DOC_BUILD_DIR}/renfold.1.gz ${RENFOLD_DOC_BUILD_DIR}/changelog.gz)

# renfold-shared is the same program: its manual page is renfold's.
file(CREATE_LINK renfold.1.gz ${RENFOLD_DOC_BUILD_DIR}/renfold-shared.1.gz SYMBOLIC)

install(FILES ${RENFOLD_DOC_BUILD_DIR}/renfold.1.gz ${RENFOLD_DOC_BUILD_DIR}/renfold-shared.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${RENFOLD_DOC_BUILD_DIR}/copyright ${RENFOLD_DOC_BUILD_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# What an install put where, DESTDIR included, recorded in the build folder for the uninstall
# target (install_manifest.txt will not do: each run of cpack overwrites it with its staging
# folder's files, and it leaves DESTDIR out). Only the installs that cmake runs as a script are
# recorded (cmake --install, the install target); cpack runs its own in its process.
set(RENFOLD_INSTALL_RECORD ${CMAKE_BINARY_DIR}/renfold-installed.txt)
install(CODE "set(renfold_record \"${RENFOLD_INSTALL_RECORD}\")")
install(CODE [[
  if(DEFINED CMAKE_SCRIPT_MODE_FILE)
    set(renfold_installed "")
    foreach(renfold_file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
      string(APPEND renfold_installed "$ENV{DESTDIR}${renfold_file}\n")
    endforeach()
    file(WRITE "${renfold_record}" "${renfold_installed}")
  endif()
]])

# cmake --build <folder> --target uninstall: removes what the last install from this build folder
# installed, and the program's own folders when that leaves them empty.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DRECORD=${RENFOLD_INSTALL_RECORD}
    -DLIBRARY_FOLDER=${RENFOLD_PRIVATE_LIBDIR} -DDOC_FOLDER=${CMAKE_INSTALL_DOCDIR}
    -P ${PROJECT_SOURCE_DIR}/cmake/RenfoldUninstall.cmake
  COMMENT "Removing what the last install from this build folder installed"
  VERBATIM)

include(RenfoldLinkInputs)
renfold_list_link_inputs(renfold renfold-shared renfold_console)
include(RenfoldRelease)
