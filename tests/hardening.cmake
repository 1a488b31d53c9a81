# Crash safety (kill -9 while writing) and the soak benchmark.
if(NOT TARMON_TSAN_ONLY)
    tarmon_test(test_crashsafety tarmon_gui ${CMAKE_CURRENT_LIST_DIR}/test_crashsafety.cpp)
    set_tests_properties(test_crashsafety PROPERTIES TIMEOUT 300)
    # Run by hand: build/tests/bench_soak [exchanges] [modemsim] [tour rounds]; the simulator runs as its
    # own process. The tour opens every window: the windows' library.
    add_executable(bench_soak ${CMAKE_CURRENT_LIST_DIR}/bench_soak.cpp)
    target_link_libraries(bench_soak PRIVATE tarmon_build_settings tarmon_gui Qt6::Test Qt6::Network PkgConfig::NETSNMP)
    add_dependencies(bench_soak modemsim)
endif()
