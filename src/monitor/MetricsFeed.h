#pragma once

#include "alarms/AlarmRules.h"
#include "linedata/HistoryRows.h"
#include "metrics/MetricsExporter.h"
#include "modem/LineStats.h"

#include <optional>

// What the controller knows, handed to the metrics endpoint: the line from each stored sample with
// its error counters summed from the recorder's deltas (so they never fall at a resync), the
// resyncs counted, the modem's reachability, PPP and WAN address, the alarms held, the SNMP byte
// counts and the last DynDNS update.
class MetricsFeed final {
public:
    MetricsFeed();

    // Empty: off. False with the reason in *error when the address cannot be served.
    // site, when given, serves the other paths of the same listener.
    bool Listen(const QString &hostPort, QString *error, std::shared_ptr<HttpSite> site = {})
    {
        return m_exporter.Listen(hostPort, error, std::move(site));
    }
    void Stop() { m_exporter.Stop(); }
    const MetricsExporter &Exporter() const { return m_exporter; }

    void Sample(const SampleRow &row);
    // What the statistics tell of the training; served with the next sample.
    void Training(const SLineStats &stats);
    void Resync(qint64 time);
    void Link(bool reachable, bool pppUp, const QString &wanAddress);
    void Alarms(const QVector<ActiveAlarm> &active);
    // The SNMP counters as polled; the first poll after SnmpStarted only sets where counting starts.
    void SnmpCounters(quint32 in, quint32 out);
    void SnmpStarted();
    void SnmpStopped() { m_exporter.HideSnmpInterface(); }
    void DynDnsUpdated(const QDateTime &time) { m_exporter.SetDynDnsLastUpdate(time); }

private:
    MetricsExporter m_exporter;
    LineMetrics m_line;
    quint64 m_resyncs = 0;
    std::optional<std::pair<quint32, quint32>> m_lastSnmp;
};
