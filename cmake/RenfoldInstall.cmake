# Install rules and the Debian package.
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

# The changelog and the copyright file (the licence in the machine-readable copyright format).
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/changelog @ONLY)
renfold_gzipped_file(${CMAKE_BINARY_DIR}/changelog changelog)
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
# Only in the Debian package: the reasons for the checks it overrides.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME renfold
  COMPONENT debian EXCLUDE_FROM_ALL)

# cpack -G DEB (in the build folder): renfold_<version>_<architecture>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME renfold)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The RENFOLD developers")
set(CPACK_PACKAGE_CONTACT "The RENFOLD developers <renfold@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text-mode directory renaming utility")
# The summary above is the synopsis; this is the extended description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "RENFOLD renames one directory in a question-and-answer dialogue on the
terminal: it asks for the complete DOS-style path of the directory (C: is the
folder it was started in, Z: the root of the file system), confirms it, asks
for the new path, confirms again and renames. Names are DOS 8.3 names, looked
up without regard to case. Replies can be edited with a full line editor or
read from redirected standard input.
.
The package holds the statically linked renfold and renfold-shared, the same
program with its console layer in a private shared library.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Stripping keeps the .comment sections; they are taken out of the staged files.
set(CPACK_RENFOLD_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/RenfoldPackageComments.cmake)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Everything a plain install gets, and the lintian overrides.
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${CMAKE_BINARY_DIR};renfold;ALL;/"
  "${CMAKE_BINARY_DIR};renfold;debian;/")
include(CPack)
