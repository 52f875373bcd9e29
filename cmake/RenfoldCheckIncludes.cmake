# The include rule of the program's layers. Each layer includes only itself and the layers below
# it:
#   app/                   the program's wiring: everything below
#   dialogue/              dialogue/, console/, console/host/ interfaces
#   console/               console/, console/host/ interfaces
#   console/host/linux/    console/host/linux/, console/host/terminal/, console/host/ interfaces
#   console/host/terminal/ console/host/terminal/, console/host/ interfaces
#   console/host/          console/host/ interfaces (the files directly in that folder)
# Only console/host/linux/ calls the system: nowhere else is a POSIX or C header (<unistd.h>,
# <sys/...>) included, only the C++ standard library's headers.
#
# As a script: cmake -DROOT=<checkout> [-DLAYER=<folder>] -P RenfoldCheckIncludes.cmake checks
# one layer's files (the build runs it for each layer's target), or without LAYER every layer
# and that no file of console/ lies outside them; it prints every break of the rule and fails.

cmake_minimum_required(VERSION 3.25)

# For each layer (a folder), the folders whose headers it may include. A folder stands for its
# own files only, not for its subfolders.
set(RENFOLD_LAYERS app dialogue console console/host/linux console/host/terminal console/host)
set(RENFOLD_ALLOWED_app app dialogue console console/host console/host/terminal
  console/host/linux)
set(RENFOLD_ALLOWED_dialogue dialogue console console/host)
set(RENFOLD_ALLOWED_console console console/host)
set(RENFOLD_ALLOWED_console/host/linux console/host/linux console/host/terminal console/host)
set(RENFOLD_ALLOWED_console/host/terminal console/host/terminal console/host)
set(RENFOLD_ALLOWED_console/host console/host)
set(RENFOLD_MAY_CALL_THE_SYSTEM console/host/linux)

# The breaks of the rule in one file (a path relative to ROOT), appended to the list `faults`.
function(renfold_check_file path layer)
  set(found "")
  file(STRINGS "${ROOT}/${path}" includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      continue()
    endif()
    set(kind "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    if(kind STREQUAL "<")
      # The C++ standard library's headers have no extension and no folder.
      if(name MATCHES "[/.]" AND NOT layer IN_LIST RENFOLD_MAY_CALL_THE_SYSTEM)
        list(APPEND found
          "${path}: #include <${name}>: a system header outside ${RENFOLD_MAY_CALL_THE_SYSTEM}/")
      endif()
    else()
      get_filename_component(folder "${name}" DIRECTORY)
      if(NOT folder IN_LIST RENFOLD_ALLOWED_${layer})
        list(JOIN RENFOLD_ALLOWED_${layer} "/, " allowed)
        list(APPEND found "${path}: #include \"${name}\": ${layer}/ may include only ${allowed}/")
      endif()
    endif()
  endforeach()
  set(faults ${faults} ${found} PARENT_SCOPE)
endfunction()

# Checks the headers and sources directly in a layer's folder; counts them in `checked`.
function(renfold_check_layer layer)
  file(GLOB files RELATIVE "${ROOT}" "${ROOT}/${layer}/*.h" "${ROOT}/${layer}/*.cpp")
  list(SORT files)
  foreach(path IN LISTS files)
    renfold_check_file("${path}" "${layer}")
  endforeach()
  list(LENGTH files count)
  math(EXPR total "${checked} + ${count}")
  set(checked ${total} PARENT_SCOPE)
  set(faults ${faults} PARENT_SCOPE)
endfunction()

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<checkout> [-DLAYER=<folder>] -P ${CMAKE_SCRIPT_MODE_FILE}")
endif()
set(faults "")
set(checked 0)
if(DEFINED LAYER)
  if(NOT LAYER IN_LIST RENFOLD_LAYERS)
    message(FATAL_ERROR "${LAYER}: not a layer of the include rule")
  endif()
  renfold_check_layer("${LAYER}")
else()
  foreach(layer IN LISTS RENFOLD_LAYERS)
    renfold_check_layer("${layer}")
  endforeach()
  file(GLOB_RECURSE console_files RELATIVE "${ROOT}" "${ROOT}/console/*.h"
    "${ROOT}/console/*.cpp")
  list(SORT console_files)
  foreach(path IN LISTS console_files)
    get_filename_component(folder "${path}" DIRECTORY)
    if(NOT folder IN_LIST RENFOLD_LAYERS)
      list(APPEND faults "${path}: in no layer of this check")
    endif()
  endforeach()
endif()
if(faults)
  foreach(fault IN LISTS faults)
    message(NOTICE "${fault}")
  endforeach()
  message(FATAL_ERROR "the include rule of the layers is broken")
endif()
if(NOT DEFINED LAYER)
  message(NOTICE "check-includes: ${checked} files keep the include rule")
endif()
