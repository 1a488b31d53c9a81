# SNMP: the poll thread (also in the ThreadSanitizer build), the logic and queries, the page and dialogs.
# The fake agents of support/SnmpSupport.h encode with net-snmp itself: those tests link it.
tarmon_test(test_snmpthread tarmon_core test_snmpthread.cpp)
target_link_libraries(test_snmpthread PRIVATE PkgConfig::NETSNMP)
if(NOT TARMON_TSAN_ONLY)
    tarmon_test(test_snmp tarmon_core test_snmp.cpp)
    tarmon_test(test_snmppage tarmon_gui test_snmppage.cpp)
    target_link_libraries(test_snmp PRIVATE PkgConfig::NETSNMP)
    target_link_libraries(test_snmppage PRIVATE PkgConfig::NETSNMP Qt6::Network)
    target_compile_definitions(test_snmppage PRIVATE ARTIFACT_DIR="${CMAKE_BINARY_DIR}/artifacts")
    # Benchmark, run by hand: build/tests/bench_snmp
    add_executable(bench_snmp bench_snmp.cpp)
    target_link_libraries(bench_snmp PRIVATE tarmon_build_settings tarmon_core Qt6::Test PkgConfig::NETSNMP)
endif()
