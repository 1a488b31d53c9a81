# The line record: error bins, the verdict's rules, the report of a generated month.
if(NOT TARMON_TSAN_ONLY)
    tarmon_test(test_record tarmon_core ${CMAKE_CURRENT_LIST_DIR}/test_record.cpp)
endif()
