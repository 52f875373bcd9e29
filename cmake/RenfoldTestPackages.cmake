# Finds what the tests need (GoogleTest, and libvterm through pkg-config) before the RENFOLD_TESTS
# option is declared, so that the tests are on by default exactly when they can be built.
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
# tests left off for want of them say so, and how to get them.
function(renfold_check_test_packages)
  if(RENFOLD_TEST_PACKAGES_FOUND)
    return()
  endif()
  if(RENFOLD_TESTS)
    message(FATAL_ERROR "RENFOLD_TESTS is ON but ${RENFOLD_MISSING_TEST_PACKAGES} not found. "
      "Install them with: ${RENFOLD_TEST_PACKAGES_HINT}")
  endif()
  message(STATUS "Tests skipped: ${RENFOLD_MISSING_TEST_PACKAGES} not found. To build them, "
    "install the packages with: ${RENFOLD_TEST_PACKAGES_HINT} (or run ./tools/test-all), "
    "then configure again with -DRENFOLD_TESTS=ON.")
endfunction()
