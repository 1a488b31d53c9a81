# The line record: error bins, the verdict's rules, the report of a generated month.
if(NOT TARMON_TSAN_ONLY)
    tarmon_test(test_record tarmon_core ${CMAKE_CURRENT_LIST_DIR}/test_record.cpp)
endif()
# The report of a generated month, written by the monitor without windows, read with pdftotext.
if(NOT TARMON_TSAN_ONLY)
    tarmon_test(test_report tarmon_core ${CMAKE_CURRENT_LIST_DIR}/test_report.cpp)
    target_compile_definitions(test_report PRIVATE TARMON_HEADLESS_EXE="$<TARGET_FILE:tarmon-headless>"
                                                   LANGUAGE_DIR="${CMAKE_SOURCE_DIR}/resources/lang")
    add_dependencies(test_report tarmon)
endif()
# Per-tone snapshots: their coding, table and thread, and the rules of what they show; also the
# ThreadSanitizer build.
tarmon_test(test_snapshots tarmon_core ${CMAKE_CURRENT_LIST_DIR}/test_snapshots.cpp)
# Run by hand: build/tests/bench_snapshots [folder]; a year of hourly snapshots, the file's size.
if(NOT TARMON_TSAN_ONLY)
    add_executable(bench_snapshots ${CMAKE_CURRENT_LIST_DIR}/bench_snapshots.cpp)
    target_link_libraries(bench_snapshots PRIVATE tarmon_build_settings tarmon_core)
endif()
