# Traffic usage: counting the SNMP polls, the hours stored, billing periods and the report.
if(NOT TARMON_TSAN_ONLY)
    tarmon_test(test_usage tarmon_core ${CMAKE_CURRENT_LIST_DIR}/test_usage.cpp)
endif()
