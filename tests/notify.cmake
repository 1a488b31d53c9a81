# Desktop notifications against a notification service on a private session bus.
if(NOT TARMON_TSAN_ONLY)
    tarmon_test(test_notify tarmon_notify ${CMAKE_CURRENT_LIST_DIR}/test_notify.cpp)
endif()
