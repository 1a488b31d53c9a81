# The Debian package made, checked with lintian, installed with apt-get, run from /usr/bin and removed
# again (packaging/test-package.sh). It installs into this machine, so it is skipped unless it runs
# as root with CI=true or TARMON_PACKAGE_TEST=1; alone, so no other test sees the installed files.
# Only the normal build (no sanitizer) makes the package.
if(NOT TARMON_TSAN_ONLY AND TARMON_SANITIZE STREQUAL "" AND NOT TARMON_FUZZ)
    add_test(NAME package COMMAND ${CMAKE_SOURCE_DIR}/packaging/test-package.sh ${CMAKE_BINARY_DIR})
    set_tests_properties(package PROPERTIES LABELS package RUN_SERIAL TRUE SKIP_RETURN_CODE 77 TIMEOUT 900)
endif()
