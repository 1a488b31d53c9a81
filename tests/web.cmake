# The web page's server in this process: the API, the login rules, reads while the figures change
# (so also in the ThreadSanitizer build).
tarmon_test(test_web tarmon_core ${CMAKE_CURRENT_LIST_DIR}/test_web.cpp)
# The page in chromium (headless) from the monitor without windows watching the simulator.
if(NOT TARMON_TSAN_ONLY)
    tarmon_test(test_webpage tarmon_core ${CMAKE_CURRENT_LIST_DIR}/test_webpage.cpp)
    target_link_libraries(test_webpage PRIVATE modemsim_lib)
    target_compile_definitions(test_webpage PRIVATE TARMON_EXE="$<TARGET_FILE:tarmon>"
                                                    LANGUAGE_DIR="${CMAKE_SOURCE_DIR}/resources/lang")
    add_dependencies(test_webpage tarmon)
endif()
