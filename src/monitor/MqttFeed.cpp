/*
 * Mirrors the monitor's state to an MQTT broker. Sample, Link and Alarms store what they are given
 * even while MQTT is off, and the publish functions turn the stored values into topics once
 * m_device exists. Apply decides whether new settings only change the alarm sensors or need the
 * link configured afresh, after which it publishes everything. Finish says goodbye and drops
 * m_device, which silences the publish functions.
 */
#include "MqttFeed.h"

#include "BuildConfig.h"
#include "base/FileError.h"
#include "base/IniFile.h"
#include "i18n/Translator.h"
#include "platform/Paths.h"

#include <QDir>
#include <QSysInfo>
#include <unistd.h>

namespace {

QString tenths(const std::optional<int> &value)
{
    // The value is stored in tenths: 65 becomes "6.5". A missing one is sent as None() rather than
    // as zero.
    return value ? QString::number(*value / 10.0, 'f', 1) : HomeAssistantDevice::None();
}

QString whole(const std::optional<int> &value)
{
    return value ? QString::number(*value) : HomeAssistantDevice::None();
}

} // namespace

MqttFeed::MqttFeed(LogFunction log) : m_log(std::move(log))
{
    connect(&m_resend, &QTimer::timeout, this, [this] {
        if (m_device)
            m_link.Resend(m_device->Base() + QLatin1Char('/'));
    });
    connect(&m_link, &MqttLink::Connected, this, [this] { m_log(Msg(Msgs::MqttConnected).arg(brokerText())); });
    connect(&m_link, &MqttLink::Failed, this,
            [this](const QString &reason) { m_log(Msg(Msgs::MqttFailed).arg(brokerText(), reason)); });
    connect(&m_link, &MqttLink::Lost, this,
            [this](const QString &reason) { m_log(Msg(Msgs::MqttLost).arg(brokerText(), reason)); });
}

QString MqttFeed::HostName()
{
    const QString home = QDir(Paths::HomeFolder()).dirName();
    return home.isEmpty() || home == QLatin1String("tarmon") ? QSysInfo::machineHostName() : home;
}

QString MqttFeed::brokerText() const
{
    return QStringLiteral("%1:%2").arg(QString::fromStdString(m_broker.host)).arg(m_broker.port);
}

void MqttFeed::Apply(const SConfig &settings)
{
    // Settings that carry an older count must not lower the total: with 7 here and 5 in settings
    // it stays 7.
    m_resyncs = std::max(m_resyncs, settings.MqttResyncs);
    const QString prefix = settings.MqttTopicPrefix;
    bool on = !settings.MqttHost.isEmpty();
    if (on && !HomeAssistantDevice::ValidPrefix(prefix)) {
        m_log(Msg(Msgs::MqttBadPrefix).arg(prefix));
        on = false;
    }
    // Built even when MQTT is off, as the comparisons below read its base topic.
    HomeAssistantDevice device(prefix, HostName(), QString::fromUtf8(BuildConfig::Version));
    MqttBroker broker;
    // The process id keeps two processes from sharing a client id, for which a broker would drop
    // the older connection. It does not change within a process, so it leaves the comparison with
    // m_broker undisturbed. The will goes to the status topic, where "online" is set below.
    if (on)
        broker = MqttBroker{.host = settings.MqttHost.toStdString(),
                            .port = settings.MqttPort,
                            .tls = settings.MqttTLS,
                            .user = settings.MqttUser.toStdString(),
                            .password = settings.MqttPassword.toStdString(),
                            .clientId = QStringLiteral("%1-%2").arg(device.NodeId()).arg(::getpid()).toStdString(),
                            .willTopic = device.StatusTopic().toStdString()};
    const QVector<AlarmRule> rules = on ? HomeAssistantDevice::AlarmRulesShown(settings.Alarms) : QVector<AlarmRule>();
    if (on)
        m_resend.start(settings.MqttStateMinutes * 60 * 1000);
    else
        m_resend.stop();

    // With the same broker and base topic the connection stays up and only the difference in alarm
    // rules is sent. A rule switched off loses both its config and its state topic; going from
    // rules A, B to B, C removes A, adds C and leaves the config of B alone.
    if (m_device && on && broker == m_broker && device.Base() == m_device->Base()) {
        for (const AlarmRule rule : m_rules)
            if (!rules.contains(rule)) {
                m_link.Remove(m_device->ConfigTopic(rule));
                m_link.Remove(m_device->StateTopic(rule));
            }
        QVector<AlarmRule> added;
        for (const AlarmRule rule : rules)
            if (!m_rules.contains(rule))
                added << rule;
        // Replaced only after both loops have compared with the old rules, but before
        // publishAlarmConfigs, which ends by sending a state for each rule in m_rules.
        m_rules = rules;
        publishAlarmConfigs(added);
        return;
    }
    // Another broker, prefix or none: the old one forgets the device. New credentials alone keep it.
    const bool moved = !m_device || !on || broker.host != m_broker.host || broker.port != m_broker.port ||
                       device.Base() != m_device->Base();
    // Must be built before m_device and m_rules are replaced, because emptied() takes the old
    // topics from them.
    const std::vector<MqttMessage> farewell = m_device && moved ? emptied() : std::vector<MqttMessage>();
    // When the link cannot be configured, the feed ends up off: m_device stays empty, and the next
    // Apply therefore takes this path again.
    if (QString error; !m_link.Configure(broker, farewell, &error)) {
        m_log(Msg(Msgs::MqttModuleMissing).arg(error));
        on = false;
    }
    m_device.reset();
    m_broker = broker;
    if (!on)
        return;
    m_device = device;
    m_rules = rules;
    m_link.Set(m_device->StatusTopic(), QStringLiteral("online"));
    // An empty rule list gives the configs of the fixed entities alone; the alarm sensors follow
    // through publishAlarmConfigs.
    for (const auto &[topic, payload] : m_device->Configs({}))
        m_link.Set(topic, payload);
    publishAlarmConfigs(m_rules);
    publishStates();
}

void MqttFeed::publishAlarmConfigs(const QVector<AlarmRule> &rules)
{
    // Configs lists the fixed entities first, so skipping MqttEntityCount entries leaves those of
    // the given rules. With no rules nothing is left, and only the alarm states are sent.
    for (const auto &[topic, payload] : m_device->Configs(rules).mid(MqttEntityCount))
        m_link.Set(topic, payload);
    publishAlarms();
}

std::vector<MqttMessage> MqttFeed::emptied() const
{
    std::vector<MqttMessage> messages;
    // In MQTT an empty retained message deletes the one kept for its topic, and an empty discovery
    // config makes Home Assistant drop the entity.
    const auto empty = [&messages](const QString &topic) { messages.push_back({topic.toStdString(), {}}); };
    for (const MqttEntityRow &row : MqttEntityRows()) {
        empty(m_device->ConfigTopic(row.entity));
        empty(m_device->StateTopic(row.entity));
    }
    for (const AlarmRule rule : m_rules) {
        empty(m_device->ConfigTopic(rule));
        empty(m_device->StateTopic(rule));
    }
    empty(m_device->ModemTopic());
    empty(m_device->StatusTopic());
    return messages;
}

void MqttFeed::Finish()
{
    // A broker discards the last will on an orderly disconnect, so "offline" has to be sent
    // explicitly. The configs stay, unlike in Apply's farewell, so the device is still known at
    // the next run. The topic is read before m_device is reset.
    std::vector<MqttMessage> farewell;
    if (m_device)
        farewell.push_back({m_device->StatusTopic().toStdString(), "offline"});
    m_device.reset();
    m_resend.stop();
    m_link.Finish(std::move(farewell), MqttLink::FinishWaitMs);
}

void MqttFeed::set(MqttEntity entity, const QString &value)
{
    if (m_device)
        m_link.Set(m_device->StateTopic(entity), value);
}

void MqttFeed::publishStates()
{
    publishLine();
    publishLink();
    publishAlarms();
    set(MqttEntity::Resyncs, QString::number(m_resyncs));
}

void MqttFeed::publishLine()
{
    // Before the first sample an empty one stands in, so the figures go out as None().
    const LineSample s = m_sample.value_or(LineSample());
    set(MqttEntity::DsRate, whole(s.dsRateKbps));
    set(MqttEntity::UsRate, whole(s.usRateKbps));
    set(MqttEntity::DsMargin, tenths(s.dsMarginTenths));
    set(MqttEntity::UsMargin, tenths(s.usMarginTenths));
    set(MqttEntity::Attenuation, tenths(s.dsAttenuationTenths));
    set(MqttEntity::LineUp, s.showtime ? HomeAssistantDevice::OnOff(*s.showtime) : HomeAssistantDevice::None());
    qint64 crc = 0;
    // An empty queue means that no interval is known and gives None(); intervals without errors
    // give 0.
    for (const auto &[time, count] : m_crc)
        crc += count;
    set(MqttEntity::CrcPerHour, m_crc.empty() ? HomeAssistantDevice::None() : QString::number(crc));
}

void MqttFeed::publishLink()
{
    // Until Link has been called once the modem's state is unknown, and nothing is claimed about
    // it.
    if (!m_device || !m_reachable)
        return;
    m_link.Set(m_device->ModemTopic(), *m_reachable ? QStringLiteral("online") : QStringLiteral("offline"));
    // PPP and address are not refreshed for an unreachable modem; its own topic already says
    // offline.
    if (!*m_reachable)
        return;
    set(MqttEntity::PppUp, HomeAssistantDevice::OnOff(m_pppUp));
    set(MqttEntity::WanAddress, m_pppUp && !m_wanAddress.isEmpty() ? m_wanAddress : HomeAssistantDevice::None());
}

void MqttFeed::publishAlarms()
{
    if (!m_device)
        return;
    for (const AlarmRule rule : m_rules)
        m_link.Set(m_device->StateTopic(rule), HomeAssistantDevice::OnOff(m_active.contains(rule)));
}

void MqttFeed::Sample(const SampleRow &row)
{
    m_sample = row.sample;
    if (const std::optional<qint64> crc = row.ErrorDelta(true, SampleRow::Error::Crc); crc && *crc >= 0)
        m_crc.emplace_back(row.sample.time, *crc);
    // Entries are appended in sample order, so the expired ones are at the front. At time 7200 an
    // interval that ended at 3600 goes and one that ended at 3601 stays.
    while (!m_crc.empty() && m_crc.front().first <= row.sample.time - 3600)
        m_crc.pop_front();
    publishLine();
}

void MqttFeed::Resync()
{
    // Resyncs are counted only while MQTT is on.
    if (!m_device)
        return;
    ++m_resyncs;
    storeResyncs();
    set(MqttEntity::Resyncs, QString::number(m_resyncs));
}

// Kept in the settings file at once: a total that fell after a crash would not be one.
void MqttFeed::storeResyncs()
{
    Config.MqttResyncs = m_resyncs;
    try {
        IniFile ini(ConfigPath());
        ini.WriteInteger(QStringLiteral("MQTT"), QStringLiteral("MqttResyncs"), m_resyncs);
        m_resyncsStoreFailed = false;
    } catch (const FileError &error) {
        // Logs the first of a run of failures; a successful write clears the flag, so a later
        // failure is logged again. The count in memory goes on either way.
        if (!std::exchange(m_resyncsStoreFailed, true))
            m_log(Msg(Msgs::MqttResyncsNotStored).arg(QString::fromUtf8(error.what())));
    }
}

void MqttFeed::Link(bool reachable, bool pppUp, const QString &wanAddress)
{
    // The first call always gets through, since an empty m_reachable equals neither true nor
    // false.
    if (m_reachable == reachable && m_pppUp == pppUp && m_wanAddress == wanAddress)
        return;
    m_reachable = reachable;
    m_pppUp = pppUp;
    m_wanAddress = wanAddress;
    publishLink();
}

void MqttFeed::Alarms(const QVector<ActiveAlarm> &active)
{
    // Rebuilt from the full list, so that an alarm missing from it is published as off.
    m_active.clear();
    for (const ActiveAlarm &alarm : active)
        m_active << alarm.rule;
    publishAlarms();
}
