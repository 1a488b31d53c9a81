# The alert channels against a local HTTP server and aiosmtpd; the outbox's thread, so also in
# the ThreadSanitizer build.
tarmon_test(test_alerts tarmon_core ${CMAKE_CURRENT_LIST_DIR}/test_alerts.cpp)
target_compile_definitions(test_alerts PRIVATE ALERT_PEERS_DIR="${CMAKE_CURRENT_LIST_DIR}/support")
target_include_directories(test_alerts PRIVATE ${CMAKE_CURRENT_LIST_DIR})
