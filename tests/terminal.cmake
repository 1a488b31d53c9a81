# terminal subsystem
if(NOT TARMON_TSAN_ONLY)
    tarmon_test(test_terminal tarmon_gui test_terminal.cpp)
    target_link_libraries(test_terminal PRIVATE modemsim_lib)
    target_compile_definitions(test_terminal PRIVATE ARTIFACT_DIR="${CMAKE_BINARY_DIR}/artifacts")
endif()
