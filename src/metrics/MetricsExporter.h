#pragma once

#include "HttpListener.h"
#include "LineMetrics.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class SharedMetricsState;

// Serves the monitor's last values at http://<address>:<port>/metrics in the Prometheus text
// format. The web server (prometheus-cpp's Exposer, civetweb, in a module opened when first
// needed) answers from threads of its own and only reads what the setters left: a scrape never
// reaches the modem. Listen, Stop and the setters belong to one thread (the user-interface
// thread); a scrape sees each setter's change whole.
//
// Modem figures are not served stale: while the modem is unreachable the line, PPP and WAN address
// series are left out (tarmon_modem_reachable 0 says why), and going unreachable forgets them, so
// only values set after that are served again. Counters never fall while the object lives: a
// counter's series is left out while its figure is unknown, and comes back with at least the value
// it had.
class MetricsExporter final {
public:
    MetricsExporter(); // tarmon_build_info carries the built program's version
    explicit MetricsExporter(const QString &version);
    ~MetricsExporter();
    MetricsExporter(const MetricsExporter &) = delete;
    MetricsExporter &operator=(const MetricsExporter &) = delete;

    // "127.0.0.1:9788", "0.0.0.0:9788" (every interface), "localhost:9788"; port 0 takes a free
    // port (Port() tells which). Empty: off (stops; true). The address it already serves: nothing
    // changes. Otherwise the old server stops first. False with a text for the user in *error (may
    // be null) on a malformed value, an IPv6 address the web server was built without, an address
    // it cannot bind (in use, not this machine's), or a web server module that cannot be opened.
    // site, when given, serves the other paths of the same listener (and may refuse /metrics).
    bool Listen(const QString &hostPort, QString *error, std::shared_ptr<HttpSite> site = {});
    // Waits for a scrape being served, then for the server's threads (some 10 to 50 ms).
    void Stop() { m_listener.Stop(); }
    bool IsListening() const { return m_listener.IsListening(); }
    int Port() const { return m_listener.Port(); } // the bound port; 0 while off

    // The modem's last exchange succeeded (true) or failed (false; forgets the line, PPP and WAN
    // address figures). Before the first call: unreachable.
    void SetModemReachable(bool reachable);
    // A reading of the line, or none (the modem answered without one).
    void SetLine(const LineMetrics &line);
    void ClearLine();
    void SetPppUp(std::optional<bool> up);      // empty: not known
    void SetWanAddress(const QString &address); // empty: none; one series, the current address

    // The rules the alarms are served for (rule="..."), each 0 until raised; a rule not listed
    // loses its series. SetAlarmActive adds a rule it does not know.
    void SetAlarmRules(const QStringList &rules);
    void SetAlarmActive(const QString &rule, bool active);

    // Bytes the SNMP poll counted since its last poll (the counters' deltas, wraps and agent
    // restarts handled by the caller); adds them to the served totals and shows both series.
    void AddSnmpInterfaceBytes(quint64 inBytes, quint64 outBytes);
    void HideSnmpInterface(); // the poll stopped: the series go, their totals stay for its restart

    void SetDynDnsLastUpdate(const QDateTime &time); // the last accepted update; invalid: none

    // The exposition a scrape serves now, without the web server's own exposer_* metrics; empty
    // when the module cannot be opened.
    QByteArray Text() const;

private:
    std::shared_ptr<SharedMetricsState> m_state;
    HttpListener m_listener;
};
