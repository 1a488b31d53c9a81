# The Prometheus endpoint: scrapes over HTTP, promtool's check, listen errors; scrapes while the
# values change, so also in the ThreadSanitizer build.
tarmon_test(test_metrics tarmon_core ${CMAKE_CURRENT_LIST_DIR}/test_metrics.cpp)
target_link_libraries(test_metrics PRIVATE Qt6::Network)
# The shipped Prometheus rules, by promtool's check and its unit tests of series, and the Grafana
# dashboard: both query only what the program exports.
if(NOT TARMON_TSAN_ONLY)
    find_program(PROMTOOL promtool REQUIRED)
    set(rules_dir ${CMAKE_SOURCE_DIR}/packaging/prometheus)
    add_test(NAME prometheus_rules
             COMMAND sh -c "\"$0\" check rules tarmon-rules.yml && \"$0\" test rules tarmon-rules.test.yml" ${PROMTOOL}
             WORKING_DIRECTORY ${rules_dir})
    add_test(NAME grafana_dashboard
             COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/check_dashboards.py
                     ${CMAKE_SOURCE_DIR}/packaging/grafana/tarmon-dashboard.json ${rules_dir}/tarmon-rules.yml
                     ${CMAKE_SOURCE_DIR}/src/metrics/MetricsServer.cpp)
endif()
