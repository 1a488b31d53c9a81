# The Prometheus endpoint: scrapes over HTTP, promtool's check, listen errors; scrapes while the
# values change, so also in the ThreadSanitizer build.
tarmon_test(test_metrics tarmon_core ${CMAKE_CURRENT_LIST_DIR}/test_metrics.cpp)
target_link_libraries(test_metrics PRIVATE Qt6::Network)
