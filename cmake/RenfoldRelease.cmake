# The release tarball: cpack (in the build folder) makes
# renfold-<version>-<processor>-linux.tar.gz, for systems other than Debian: everything a plain
# install gets (both programs and the library stripped, the manual page, the copyright and the
# changelog) under one top folder, with README.md and LICENSE beside them. Its bytes depend on
# nothing but the build: every time stamp is the date of the changelog's latest entry (or
# SOURCE_DATE_EPOCH where that is set), every owner root, the permissions fixed and the entries
# in name order (cmake/RenfoldReleaseArchive.cmake).

# The time of the changelog's latest entry, in seconds since 1970: the date on its first trailer
# line (" -- name <address>  Sat, 26 Dec 2026 12:00:00 +0000").
function(renfold_changelog_time changelog out)
  file(STRINGS ${changelog} trailer REGEX "^ -- " LIMIT_COUNT 1)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  if(NOT trailer MATCHES
      ">  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9]+):([0-9]+):([0-9]+) ([-+])([0-9][0-9])([0-9][0-9])$")
    message(FATAL_ERROR "No date on the first trailer line of ${changelog}: '${trailer}'")
  endif()
  set(day ${CMAKE_MATCH_1})
  list(FIND months ${CMAKE_MATCH_2} month)
  set(year ${CMAKE_MATCH_3})
  math(EXPR clock "${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}")
  math(EXPR zone "${CMAKE_MATCH_7}(${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60)")
  # Days since 1970-01-01 of a date of the proleptic Gregorian calendar, with the year counted
  # from March (month 0) so that the leap day comes last.
  if(month LESS 2)
    math(EXPR year "${year} - 1")
    math(EXPR month "${month} + 10")
  else()
    math(EXPR month "${month} - 2")
  endif()
  math(EXPR days "${year} * 365 + ${year} / 4 - ${year} / 100 + ${year} / 400
    + (153 * ${month} + 2) / 5 + ${day} - 1 - 719468")
  math(EXPR seconds "${days} * 86400 + ${clock} - ${zone}")
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/debian/changelog)
renfold_changelog_time(${PROJECT_SOURCE_DIR}/debian/changelog CPACK_RENFOLD_RELEASE_TIME)

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .
  COMPONENT release EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_NAME renfold)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The RENFOLD developers")
string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}-${CMAKE_SYSTEM_NAME}" RENFOLD_RELEASE_SYSTEM)
set(CPACK_PACKAGE_FILE_NAME renfold-${PROJECT_VERSION}-${RENFOLD_RELEASE_SYSTEM})
set(CPACK_STRIP_FILES ON)
# Stripping keeps the .comment sections; they are taken out of the staged files.
set(CPACK_RENFOLD_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/RenfoldPackageComments.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/RenfoldReleaseArchive.cmake)
set(CPACK_RENFOLD_GZIP ${RENFOLD_GZIP})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/RenfoldReleaseTime.cmake)
# Everything a plain install gets, and the README and the licence at the top.
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${CMAKE_BINARY_DIR};renfold;ALL;/"
  "${CMAKE_BINARY_DIR};renfold;release;/")
include(CPack)
