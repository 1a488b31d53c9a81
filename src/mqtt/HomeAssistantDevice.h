#pragma once

#include "i18n/Messages.h"
#include "settings/AlarmSettings.h"

#include <QRegularExpression>
#include <QString>
#include <QVector>
#include <array>

// The few entities the device shows in Home Assistant, besides one binary sensor per alarm rule.
enum class MqttEntity {
    DsRate,
    UsRate,
    DsMargin,
    UsMargin,
    Attenuation,
    LineUp,
    PppUp,
    WanAddress,
    Resyncs,
    CrcPerHour
};
inline constexpr int MqttEntityCount = 10;

struct MqttEntityRow {
    MqttEntity entity;
    const char *id;        // the topic level and the object id
    const char *component; // sensor, binary_sensor
    MessageText name;
    const char *unit = nullptr, *deviceClass = nullptr, *stateClass = nullptr;
    bool fromModem = true; // unavailable while the modem does not answer
};
const std::array<MqttEntityRow, MqttEntityCount> &MqttEntityRows();

// One monitor as a Home Assistant device ("tarmon <host>"): its topics under
// <prefix>/<node>/, its retained discovery configs under homeassistant/, and how values are
// written. The node is the host name reduced to the characters a topic level and an object id
// may hold.
class HomeAssistantDevice final {
public:
    struct Message {
        QString topic, payload;
    };

    HomeAssistantDevice(const QString &prefix, const QString &host, const QString &version);

    QString NodeId() const { return m_node; }
    QString DeviceName() const { return m_deviceName; }
    QString Base() const { return m_base; }                                    // <prefix>/<node>
    QString StatusTopic() const { return m_base + QStringLiteral("/status"); } // online, offline (the will)
    QString ModemTopic() const { return m_base + QStringLiteral("/modem"); }   // online while the modem answers
    QString StateTopic(MqttEntity entity) const;
    QString StateTopic(AlarmRule rule) const;
    QString ConfigTopic(MqttEntity entity) const;
    QString ConfigTopic(AlarmRule rule) const;

    // The retained configs of the entities and of the alarm rules given.
    QVector<Message> Configs(const QVector<AlarmRule> &rules) const;

    // The rules that get a binary sensor: those held as alarms that settings switch on.
    static QVector<AlarmRule> AlarmRulesShown(const AlarmSettings &settings);
    // A topic prefix: levels of letters, digits, '_' and '-' joined by '/', at most four levels of 64.
    static QRegularExpression PrefixForm();
    static bool ValidPrefix(const QString &prefix);
    static QString OnOff(bool on) { return on ? QStringLiteral("ON") : QStringLiteral("OFF"); }
    // What Home Assistant takes for a sensor without a value.
    static QString None() { return QStringLiteral("None"); }

private:
    QString config(const QString &id, const QString &name, const MqttEntityRow *row) const;

    QString m_node, m_deviceName, m_base, m_version;
};
