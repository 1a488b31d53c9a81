# The line history: the recorder, its store and export; the benchmark of a year's file.
if(NOT TARMON_TSAN_ONLY)
    tarmon_test(test_history tarmon_core ${CMAKE_CURRENT_LIST_DIR}/test_history.cpp)
    # Run by hand: build/tests/bench_history [folder]; builds a year's file (about a minute).
    add_executable(bench_history ${CMAKE_CURRENT_LIST_DIR}/bench_history.cpp)
    target_link_libraries(bench_history PRIVATE tarmon_build_settings tarmon_core)
    # Run by hand: build/tests/bench_stall folder [minutes [range-days]]; the event loop's longest
    # stall while the history records with the History page shown.
    add_executable(bench_stall ${CMAKE_CURRENT_LIST_DIR}/bench_stall.cpp)
    target_link_libraries(bench_stall PRIVATE tarmon_build_settings tarmon_gui)
endif()
# The recorder on its thread: queued writes at its end, answers, a file another process locks;
# also the ThreadSanitizer build.
tarmon_test(test_historythread tarmon_core ${CMAKE_CURRENT_LIST_DIR}/test_historythread.cpp)
# The History page: reduction, summary, plots, tooltips, refresh and export.
if(NOT TARMON_TSAN_ONLY)
    tarmon_test(test_historypage tarmon_gui ${CMAKE_CURRENT_LIST_DIR}/test_historypage.cpp)
    target_compile_definitions(test_historypage PRIVATE ARTIFACT_DIR="${CMAKE_BINARY_DIR}/artifacts"
                                                        LANGUAGE_DIR="${CMAKE_SOURCE_DIR}/resources/lang")
endif()
# The alarm rules: raises and clears of sample, time and answer sequences.
if(NOT TARMON_TSAN_ONLY)
    tarmon_test(test_alarmrules tarmon_core ${CMAKE_CURRENT_LIST_DIR}/test_alarmrules.cpp)
endif()
