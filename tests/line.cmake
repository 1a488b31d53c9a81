if(NOT TARMON_TSAN_ONLY)
    tarmon_test(test_line tarmon_gui test_line.cpp)
    target_link_libraries(test_line PRIVATE modemsim_lib)
    target_compile_definitions(test_line PRIVATE ARTIFACT_DIR="${CMAKE_BINARY_DIR}/artifacts"
                                                 LANGUAGE_DIR="${CMAKE_SOURCE_DIR}/resources/lang")
endif()
# The driver releases' formats, from the fixtures of each.
if(NOT TARMON_TSAN_ONLY)
    tarmon_test(test_ar7formats tarmon_core test_ar7formats.cpp)
endif()
# The heat map's binning and colour scale.
if(NOT TARMON_TSAN_ONLY)
    tarmon_test(test_toneheatmap tarmon_core test_toneheatmap.cpp)
endif()
