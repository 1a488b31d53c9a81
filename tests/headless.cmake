# The monitor without windows, as a process of its own.
if(NOT TARMON_TSAN_ONLY)
    tarmon_test(test_headless tarmon_core test_headless.cpp)
    target_link_libraries(test_headless PRIVATE modemsim_lib Qt6::Network)
    target_compile_definitions(test_headless PRIVATE TARMON_EXE="$<TARGET_FILE:tarmon>")
    add_dependencies(test_headless tarmon)
endif()
# Benchmark, run by hand: build/tests/bench_headless
if(NOT TARMON_TSAN_ONLY)
    add_executable(bench_headless ${CMAKE_CURRENT_LIST_DIR}/bench_headless.cpp)
    target_link_libraries(bench_headless PRIVATE tarmon_build_settings tarmon_core process_probe)
    target_compile_definitions(bench_headless PRIVATE TARMON_EXE="$<TARGET_FILE:tarmon>"
                                                      MODEMSIM_EXE="$<TARGET_FILE:modemsim>")
    add_dependencies(bench_headless tarmon modemsim)
endif()
