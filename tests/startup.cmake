# Start-up against a bare Qt program of the same shape; the probes the benchmarks share.
if(NOT TARMON_TSAN_ONLY)
    add_library(process_probe STATIC ${CMAKE_CURRENT_LIST_DIR}/support/ProcessProbe.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/support/ProcessProbe.h)
    target_link_libraries(process_probe PRIVATE tarmon_build_settings tarmon_core)

    add_executable(bare_window ${CMAKE_CURRENT_LIST_DIR}/bare_window.cpp)
    target_link_libraries(bare_window PRIVATE tarmon_build_settings Qt6::Widgets)

    # Benchmark, run by hand: build/tests/bench_startup; needs the DAMAGE extension's client library.
    pkg_check_modules(XCB_DAMAGE IMPORTED_TARGET xcb-damage xcb)
    if(XCB_DAMAGE_FOUND)
        add_executable(bench_startup ${CMAKE_CURRENT_LIST_DIR}/bench_startup.cpp)
        target_link_libraries(bench_startup PRIVATE tarmon_build_settings tarmon_core process_probe
                                                PkgConfig::XCB_DAMAGE)
        target_compile_definitions(bench_startup PRIVATE TARMON_EXE="$<TARGET_FILE:tarmon>"
                                                         BARE_WINDOW_EXE="$<TARGET_FILE:bare_window>"
                                                         MODEMSIM_EXE="$<TARGET_FILE:modemsim>")
        add_dependencies(bench_startup tarmon bare_window modemsim)
    else()
        message(STATUS "xcb-damage not found (libxcb-damage0-dev): bench_startup is not built")
    endif()
endif()
