/*
 * Translates samples, training, link state, alarms and SNMP polls into calls on the exporter. The
 * line figures gather in m_line, which Sample and Resync hand over whole; Training only changes
 * it, so its values wait for the next of those two calls. The other methods pass their values
 * straight on. The resync count and the last SNMP reading are the remaining state kept between
 * calls.
 */
#include "MetricsFeed.h"

#include "snmp/SnmpThread.h"

namespace {

// The sample's counter of kind, direction and path: the counters run CRC, FEC, HEC, NCD, LCD per
// path, interleaved then fast, downstream then upstream.
int counterIndex(LineMetrics::ErrorKind kind, LineMetrics::Direction direction, LineMetrics::Path path)
{
    // Both steps come from the enum itself. With five kinds per path and two paths they are 5 and
    // 10, so direction 1, path 1, kind 2 lies 10 + 5 + 2 = 17 places after DsCrcInterleaved. The
    // arithmetic holds only while the counters keep this order without gaps.
    constexpr int PerPath = LineSample::DsCrcFast - LineSample::DsCrcInterleaved;
    constexpr int PerDirection = LineSample::UsCrcInterleaved - LineSample::DsCrcInterleaved;
    return LineSample::DsCrcInterleaved + direction * PerDirection + path * PerPath + kind;
}

// Adds the interval's growth of a counter to its total; counting starts at the first sample that
// has the figure.
void addDelta(std::optional<quint64> &total, const SampleRow &row, int counter)
{
    // A missing or negative delta adds nothing, so a total cannot fall. Deltas of none, 3, -2 and
    // 4 on a counter that is present give totals of 0, 3, 3 and 7. A counter that was never
    // present leaves the total unset instead of claiming zero.
    if (const std::optional<qint64> delta = row.deltas[counter]; delta && *delta >= 0)
        total = total.value_or(0) + quint64(*delta);
    else if (!total && row.sample.counters[counter])
        total = 0;
}

} // namespace

MetricsFeed::MetricsFeed()
{
    QStringList names;
    // Alarms skips the same rules; the two filters must agree, or it would set a rule that was not
    // registered here.
    for (const AlarmRuleRow &row : AlarmRuleRows())
        if (row.severity != AlarmSeverity::None) // told once, never held
            names << QString::fromLatin1(row.metricLabel);
    m_exporter.SetAlarmRules(names);
    m_exporter.SetDynDnsLastUpdate({});
}

void MetricsFeed::Sample(const SampleRow &row)
{
    const LineSample &s = row.sample;
    m_line.sampleTime = s.time;
    m_line.up = s.showtime;
    m_line.rateKbps = {s.dsRateKbps, s.usRateKbps};
    m_line.attainableKbps = {s.dsAttainableKbps, s.usAttainableKbps};
    m_line.marginTenths = {s.dsMarginTenths, s.usMarginTenths};
    m_line.attenuationTenths = {s.dsAttenuationTenths, s.usAttenuationTenths};
    // Only a line known to be down loses its uptime; an unknown showtime still takes what the
    // sample offers.
    m_line.uptimeSeconds = s.showtime == false ? std::nullopt : s.LineUptimeSeconds();
    addDelta(m_line.erroredSecondsTotal, row, LineSample::ErroredSeconds);
    addDelta(m_line.severelyErroredSecondsTotal, row, LineSample::SeverelyErroredSeconds);
    for (int kind = 0; kind < LineMetrics::ErrorKindCount; ++kind)
        for (int direction = 0; direction < LineMetrics::DirectionCount; ++direction)
            for (int path = 0; path < LineMetrics::PathCount; ++path) {
                const auto k = LineMetrics::ErrorKind(kind);
                const auto d = LineMetrics::Direction(direction);
                const auto p = LineMetrics::Path(path);
                addDelta(m_line.ErrorTotal(k, d, p), row, counterIndex(k, d, p));
            }
    m_line.resyncTotal = m_resyncs;
    m_exporter.SetLine(m_line);
}

void MetricsFeed::Training(const SLineStats &stats)
{
    // Clears the old training, so that a line that is down is not served with the mode and power
    // of its last connection.
    if (stats.LineDown()) {
        m_line.info.reset();
        m_line.transmitPowerDbm = {};
        return;
    }
    const LineTraining &training = stats.Training;
    m_line.transmitPowerDbm = {training.dsTransmitPower, training.usTransmitPower};
    m_line.info =
        LineMetrics::Info{training.mode.toStdString(), training.annex.toStdString(), training.path.toStdString(),
                          training.farEnd.toStdString(), stats.Driver.driverVersion.toStdString()};
}

// The sampler finds a resync at the reading it just took: that sample is served again with it.
void MetricsFeed::Resync(qint64 time)
{
    ++m_resyncs;
    m_line.lastResyncTime = time;
    m_line.resyncTotal = m_resyncs;
    m_exporter.SetLine(m_line);
}

void MetricsFeed::Link(bool reachable, bool pppUp, const QString &wanAddress)
{
    m_exporter.SetModemReachable(reachable);
    // Without the modem nothing is known of PPP or the address, so neither is set.
    if (!reachable)
        return;
    m_exporter.SetPppUp(pppUp);
    m_exporter.SetWanAddress(pppUp ? wanAddress : QString());
}

void MetricsFeed::Alarms(const QVector<ActiveAlarm> &active)
{
    for (const AlarmRuleRow &row : AlarmRuleRows()) {
        if (row.severity == AlarmSeverity::None)
            continue;
        // Each rule is set on every call, held or not; that is how an ended alarm returns to
        // false.
        const bool held = std::any_of(active.cbegin(), active.cend(),
                                      [&row](const ActiveAlarm &alarm) { return alarm.rule == row.rule; });
        m_exporter.SetAlarmActive(QString::fromLatin1(row.metricLabel), held);
    }
}

void MetricsFeed::SnmpStarted()
{
    // Forgets the last reading, so that the next poll is not compared with one from before the
    // start.
    m_lastSnmp.reset();
}

void MetricsFeed::SnmpCounters(quint32 in, quint32 out)
{
    if (m_lastSnmp)
        m_exporter.AddSnmpInterfaceBytes(TSnmpThread::CounterDelta(m_lastSnmp->first, in),
                                         TSnmpThread::CounterDelta(m_lastSnmp->second, out));
    m_lastSnmp = {in, out};
}
