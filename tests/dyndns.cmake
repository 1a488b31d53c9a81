if(NOT TARMON_TSAN_ONLY)
    tarmon_test(test_dyndns tarmon_gui test_dyndns.cpp)
endif()
