# accessibility: the real program as a screen reader sees it, over AT-SPI on an Xvfb display.
# Exits 77 (skipped) without dbus-run-session, Xvfb, at-spi2-core or python3-pyatspi.
# Only in the plain build: the sanitizers' reports from the X and D-Bus libraries are not ours.
if(NOT TARMON_TSAN_ONLY AND NOT TARMON_SANITIZE)
    # Debian's python3-pyatspi belongs to the system's interpreter, whatever else is on the PATH.
    find_program(TARMON_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
    find_program(TARMON_SYSTEM_PYTHON python3)
    add_test(NAME accessibility_atspi
             COMMAND ${TARMON_SYSTEM_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/accessibility_atspi.py
                     --tarmon $<TARGET_FILE:tarmon> --modemsim $<TARGET_FILE:modemsim>)
    set_tests_properties(accessibility_atspi PROPERTIES TIMEOUT 150 SKIP_RETURN_CODE 77)
    if(NOT TARMON_SYSTEM_PYTHON)
        set_tests_properties(accessibility_atspi PROPERTIES DISABLED TRUE)
    endif()
endif()
