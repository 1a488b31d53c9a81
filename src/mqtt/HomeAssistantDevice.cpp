/*
 * Describes one monitor to Home Assistant by MQTT discovery: topics, identifiers and the JSON
 * configs that tie them together. The host gives the node, prefix and node give the base, and the
 * id of an entity or alarm is appended to that base. Configs walks the entity table and then the
 * rules given, pairing each ConfigTopic with the payload of config. Ids must come out the same in
 * StateTopic and config, since the config tells Home Assistant where the values are published.
 */
#include "HomeAssistantDevice.h"

#include "i18n/Translator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using E = MqttEntity;

// Fields left off a row keep the defaults of MqttEntityRow: no unit or class, and fromModem true.
// WanAddress stops after its name and so has none of the three optional keys in its config.
constexpr std::array<MqttEntityRow, MqttEntityCount> rows{{
    {E::DsRate, "ds_rate", "sensor", Msgs::MqttDsRate, "kbit/s", "data_rate", "measurement"},
    {E::UsRate, "us_rate", "sensor", Msgs::MqttUsRate, "kbit/s", "data_rate", "measurement"},
    {E::DsMargin, "ds_margin", "sensor", Msgs::MqttDsMargin, "dB", "signal_strength", "measurement"},
    {E::UsMargin, "us_margin", "sensor", Msgs::MqttUsMargin, "dB", "signal_strength", "measurement"},
    {E::Attenuation, "attenuation", "sensor", Msgs::MqttAttenuation, "dB", "signal_strength", "measurement"},
    {E::LineUp, "line_up", "binary_sensor", Msgs::MqttLineUp, nullptr, "connectivity"},
    {E::PppUp, "ppp_up", "binary_sensor", Msgs::MqttPppUp, nullptr, "connectivity"},
    {E::WanAddress, "wan_address", "sensor", Msgs::MqttWanAddress},
    // Counted across the program's runs: the total never falls.
    {E::Resyncs, "resyncs", "sensor", Msgs::MqttResyncs, nullptr, nullptr, "total_increasing", false},
    {E::CrcPerHour, "crc_per_hour", "sensor", Msgs::MqttCrcPerHour, "1/h", nullptr, "measurement"},
}};

// Checked at compile time, since rowOf indexes by the enum's number. Swapping UsRate and DsMargin
// fails at e = 1; a row too few fails as well, its place being filled with entity 0.
constexpr bool inEntityOrder(const std::array<MqttEntityRow, MqttEntityCount> &table)
{
    for (int e = 0; e < MqttEntityCount; ++e)
        if (table[e].entity != MqttEntity(e))
            return false;
    return true;
}
static_assert(inEntityOrder(rows), "the rows are indexed by entity");

// The alarm sensors' names: 1650 + the rule, the rule's caption built in.
constexpr int AlarmNameMessage = 1650;

// Used for the state topic, the config topic and the unique id alike, so a changed metricLabel
// makes a new entity in Home Assistant.
QString alarmId(AlarmRule rule)
{
    return QStringLiteral("alarm_") + QString::fromLatin1(AlarmRuleRowOf(rule).metricLabel);
}

const MqttEntityRow &rowOf(MqttEntity entity)
{
    return rows[std::size_t(entity)];
}

QString nodeOf(const QString &host)
{
    static const QRegularExpression others(QStringLiteral("[^a-z0-9_-]+"));
    // A run of other characters becomes one underscore: "My Host.lan" gives tarmon_my_host_lan.
    // Only an empty host becomes monitor, and the cut to 64 does not count the tarmon_ in front.
    QString node = host.toLower().replace(others, QStringLiteral("_"));
    return QStringLiteral("tarmon_") + (node.isEmpty() ? QStringLiteral("monitor") : node.left(64));
}

} // namespace

const std::array<MqttEntityRow, MqttEntityCount> &MqttEntityRows()
{
    return rows;
}

// m_base is built from m_node, which therefore has to stay declared before it.
HomeAssistantDevice::HomeAssistantDevice(const QString &prefix, const QString &host, const QString &version)
    : m_node(nodeOf(host)), m_deviceName(QStringLiteral("tarmon ") + host), m_base(prefix + QLatin1Char('/') + m_node),
      m_version(version)
{
}

QString HomeAssistantDevice::StateTopic(MqttEntity entity) const
{
    return m_base + QLatin1Char('/') + QString::fromLatin1(rowOf(entity).id);
}

QString HomeAssistantDevice::StateTopic(AlarmRule rule) const
{
    return m_base + QLatin1Char('/') + alarmId(rule);
}

QString HomeAssistantDevice::ConfigTopic(MqttEntity entity) const
{
    // For DsRate on a host named box: homeassistant/sensor/tarmon_box/ds_rate/config.
    const MqttEntityRow &row = rowOf(entity);
    return QStringLiteral("homeassistant/%1/%2/%3/config")
        .arg(QString::fromLatin1(row.component), m_node, QString::fromLatin1(row.id));
}

QString HomeAssistantDevice::ConfigTopic(AlarmRule rule) const
{
    return QStringLiteral("homeassistant/binary_sensor/%1/%2/config").arg(m_node, alarmId(rule));
}

// A null row means an alarm sensor: binary, of class problem, its availability tied to the status
// topic alone.
QString HomeAssistantDevice::config(const QString &id, const QString &name, const MqttEntityRow *row) const
{
    // With mode all, each topic listed must say online. Resyncs has fromModem false and so stays
    // available while the modem is silent.
    QJsonArray availability{QJsonObject{{QStringLiteral("topic"), StatusTopic()}}};
    if (row && row->fromModem)
        availability.append(QJsonObject{{QStringLiteral("topic"), ModemTopic()}});
    QJsonObject config{
        {QStringLiteral("name"), name},
        {QStringLiteral("unique_id"), m_node + QLatin1Char('_') + id},
        {QStringLiteral("object_id"), m_node + QLatin1Char('_') + id},
        {QStringLiteral("state_topic"), m_base + QLatin1Char('/') + id},
        {QStringLiteral("availability"), availability},
        {QStringLiteral("availability_mode"), QStringLiteral("all")},
        {QStringLiteral("device"), QJsonObject{{QStringLiteral("identifiers"), QJsonArray{m_node}},
                                               {QStringLiteral("name"), m_deviceName},
                                               {QStringLiteral("manufacturer"), QStringLiteral("tarmon")},
                                               {QStringLiteral("model"), QStringLiteral("ADSL line monitor")},
                                               {QStringLiteral("sw_version"), m_version}}},
    };
    const bool binary = !row || qstrcmp(row->component, "binary_sensor") == 0;
    if (binary) {
        config.insert(QStringLiteral("payload_on"), OnOff(true));
        config.insert(QStringLiteral("payload_off"), OnOff(false));
    }
    if (!row)
        config.insert(QStringLiteral("device_class"), QStringLiteral("problem"));
    else {
        // A null pointer leaves its key out of the JSON.
        const std::pair<const char *, const char *> optional[] = {
            {"unit_of_measurement", row->unit}, {"device_class", row->deviceClass}, {"state_class", row->stateClass}};
        for (const auto &[key, value] : optional)
            if (value)
                config.insert(QLatin1String(key), QString::fromLatin1(value));
    }
    return QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact));
}

QVector<HomeAssistantDevice::Message> HomeAssistantDevice::Configs(const QVector<AlarmRule> &rules) const
{
    QVector<Message> configs;
    for (const MqttEntityRow &row : rows)
        configs.push_back({ConfigTopic(row.entity), config(QString::fromLatin1(row.id), Msg(row.name), &row)});
    for (const AlarmRule rule : rules) {
        const AlarmRuleRow &row = AlarmRuleRowOf(rule);
        const QString name = Msg(AlarmNameMessage + int(rule), QString::fromUtf8(row.caption));
        configs.push_back({ConfigTopic(rule), config(alarmId(rule), name, nullptr)});
    }
    return configs;
}

QVector<AlarmRule> HomeAssistantDevice::AlarmRulesShown(const AlarmSettings &settings)
{
    QVector<AlarmRule> rules;
    // enabled points to the member of AlarmSettings that switches the rule; rows of severity None
    // get no sensor even when switched on.
    for (const AlarmRuleRow &row : AlarmRuleRows())
        if (row.severity != AlarmSeverity::None && settings.*row.enabled)
            rules.push_back(row.rule);
    return rules;
}

QRegularExpression HomeAssistantDevice::PrefixForm()
{
    // One level and up to three more: home/adsl fits, while an empty text, home//adsl and the MQTT
    // wildcards + and # do not.
    return QRegularExpression(QStringLiteral(R"(^[A-Za-z0-9_-]{1,64}(/[A-Za-z0-9_-]{1,64}){0,3}$)"));
}

bool HomeAssistantDevice::ValidPrefix(const QString &prefix)
{
    static const QRegularExpression form = PrefixForm();
    return form.match(prefix).hasMatch();
}
