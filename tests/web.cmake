# The web page's server in this process: the API, the login rules, reads while the figures change
# (so also in the ThreadSanitizer build).
tarmon_test(test_web tarmon_core ${CMAKE_CURRENT_LIST_DIR}/test_web.cpp)
