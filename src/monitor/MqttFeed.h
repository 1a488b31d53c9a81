#pragma once

#include "alarms/AlarmRules.h"
#include "linedata/HistoryRows.h"
#include "mqtt/HomeAssistantDevice.h"
#include "mqtt/MqttLink.h"
#include "settings/Settings.h"

#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>
#include <optional>

// What the controller knows, sent to an MQTT broker as one Home Assistant device: its discovery
// configs (retained), the states on change and every MqttStateMinutes, the program's availability
// (with a last will) and the modem's. Switching MQTT off, or moving it to another broker or topic
// prefix, empties the old configs and states at the old broker.
class MqttFeed final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MqttFeed)
public:
    using LogFunction = std::function<void(const QString &)>;
    explicit MqttFeed(LogFunction log);

    // Follows [MQTT] and the alarm switches of settings.
    void Apply(const SConfig &settings);
    void Finish(); // the program ends: the device goes offline
    bool IsOn() const { return m_device.has_value(); }
    // The device's name after "tarmon ": the home folder's name, or for the default home this
    // machine's host name.
    static QString HostName();

    void Sample(const SampleRow &row);
    // One more resync: the count goes on across the program's runs (stored in [MQTT] MqttResyncs).
    void Resync();
    void Link(bool reachable, bool pppUp, const QString &wanAddress);
    void Alarms(const QVector<ActiveAlarm> &active);

private:
    void publishStates();
    void publishLine();
    void publishLink();
    void publishAlarms();
    void publishAlarmConfigs(const QVector<AlarmRule> &rules);
    void set(MqttEntity entity, const QString &value);
    std::vector<MqttMessage> emptied() const; // every topic of the device, emptied
    void storeResyncs();
    QString brokerText() const;

    LogFunction m_log;
    MqttLink m_link;
    std::optional<HomeAssistantDevice> m_device; // while on
    MqttBroker m_broker;
    QVector<AlarmRule> m_rules; // with a binary sensor
    QTimer m_resend;

    std::optional<LineSample> m_sample;
    std::deque<std::pair<qint64, qint64>> m_crc; // DS CRC of the last hour's intervals: end, count
    std::optional<bool> m_reachable;
    bool m_pppUp = false;
    QString m_wanAddress;
    QVector<AlarmRule> m_active;
    int m_resyncs = 0;
    bool m_resyncsStoreFailed = false;
};
