# Finds what the tests need (GoogleTest, and libvterm through pkg-config), so that the configure
# can say whether the tests could be built. They are built only when asked for (RENFOLD_TESTS, on
# in the presets other than default): a plain configure builds the programs alone.
find_package(GTest QUIET)
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(VTERM QUIET IMPORTED_TARGET vterm)
endif()

if(GTest_FOUND AND VTERM_FOUND)
  set(RENFOLD_TEST_PACKAGES_FOUND ON)
else()
  set(RENFOLD_TEST_PACKAGES_FOUND OFF)
  set(missing "")
  if(NOT GTest_FOUND)
    list(APPEND missing GoogleTest)
  endif()
  if(NOT VTERM_FOUND)
    list(APPEND missing libvterm)
  endif()
  list(JOIN missing " and " RENFOLD_MISSING_TEST_PACKAGES)
  unset(missing)
endif()

set(RENFOLD_TEST_PACKAGES_HINT
  "./tools/install-packages pkg-config libgtest-dev libgmock-dev libvterm-dev")

# Called once the option is known: tests asked for without their packages stop the configure;
# tests left off say how to build them (and how to get their packages when they are missing).
function(renfold_check_test_packages)
  if(RENFOLD_TESTS AND RENFOLD_TEST_PACKAGES_FOUND)
    return()
  endif()
  if(RENFOLD_TESTS)
    message(FATAL_ERROR "RENFOLD_TESTS is ON but ${RENFOLD_MISSING_TEST_PACKAGES} not found. "
      "Install them with: ${RENFOLD_TEST_PACKAGES_HINT}")
  endif()
  if(RENFOLD_TEST_PACKAGES_FOUND)
    message(STATUS "Tests not built: configure with -DRENFOLD_TESTS=ON (or cmake --preset ci) "
      "to build them.")
    return()
  endif()
  message(STATUS "Tests not built; they need ${RENFOLD_MISSING_TEST_PACKAGES}, not found. To "
    "build them, install the packages with: ${RENFOLD_TEST_PACKAGES_HINT} (or run "
    "./tools/test-all), then configure again with -DRENFOLD_TESTS=ON.")
endfunction()
