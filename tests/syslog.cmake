# The receiver and its page; its reader thread also in the ThreadSanitizer build.
tarmon_test(test_syslog tarmon_gui test_syslog.cpp)
target_link_libraries(test_syslog PRIVATE Qt6::Network)
if(NOT TARMON_TSAN_ONLY)
    # Benchmark, run by hand: build/tests/bench_syslog
    add_executable(bench_syslog bench_syslog.cpp)
    target_link_libraries(bench_syslog PRIVATE tarmon_build_settings tarmon_gui)
endif()
