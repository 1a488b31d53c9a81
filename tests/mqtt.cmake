# MQTT with Home Assistant discovery against a real Mosquitto broker; the network thread runs
# beside the test's, so also in the ThreadSanitizer build.
tarmon_test(test_mqtt tarmon_core ${CMAKE_CURRENT_LIST_DIR}/test_mqtt.cpp)
