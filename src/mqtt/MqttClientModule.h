#pragma once

#include "MqttOutbox.h"

#include <memory>

struct MqttThread;

// The functions of the MQTT module (libtarmon-mqtt.so: libmosquitto), opened when MQTT is first
// switched on.
struct MqttClientFunctions {
    // A network thread that serves outbox until its Stop: it connects to the broker the outbox
    // names, again after a loss (waiting 1 s, then up to 60 s), and sends what the outbox holds.
    MqttThread *(*start)(std::shared_ptr<MqttOutbox> outbox);
    // Waits up to waitMs for the thread to send its farewell and end, then lets it finish alone
    // (a connect that hangs); deletes thread.
    void (*finish)(MqttThread *thread, int waitMs);
};

// The module's one entry: extern "C" const MqttClientFunctions *tarmon_mqtt_functions().
inline constexpr char MqttClientEntry[] = "tarmon_mqtt_functions";
