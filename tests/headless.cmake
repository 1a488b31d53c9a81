# The monitor without windows, as a process of its own.
if(NOT TARMON_TSAN_ONLY)
    tarmon_test(test_headless tarmon_core test_headless.cpp)
    target_link_libraries(test_headless PRIVATE modemsim_lib)
    target_compile_definitions(test_headless PRIVATE TARMON_EXE="$<TARGET_FILE:tarmon>")
    add_dependencies(test_headless tarmon)
endif()
