#pragma once

#include "MetricsFeed.h"
#include "alarms/AlarmRules.h"
#include "line/ToneChartModel.h"
#include "linedata/HistoryRows.h"
#include "linedata/QuotaUse.h"
#include "metrics/HttpListener.h"
#include "settings/Settings.h"
#include "web/WebData.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>

// The web page's data: what the controller last told, copied under a mutex, and the line history
// read from History.sqlite on the web server's own threads, each request with a read-only
// connection of its own.
class MonitorWebData final : public WebData {
public:
    void SetHistoryPath(const QString &path)
    {
        std::lock_guard lock(m_mutex);
        m_historyPath = path;
    }

    template <typename Change> void Update(Change &&change)
    {
        std::lock_guard lock(m_mutex);
        change(m_status, m_usage);
    }

    void SetTones(const WebTones &tones)
    {
        std::lock_guard lock(m_mutex);
        m_tones = tones;
    }

    WebStatus Status() override;
    std::optional<WebHistory> History(qint64 from, qint64 to, int points) override;
    std::optional<QVector<HistoryEvent>> Events(qint64 from, qint64 to, const QList<EventKind> &kinds,
                                                int limit) override;
    std::optional<WebTones> Tones(qint64 at) override;
    std::optional<QuotaUse> Usage() override;

private:
    bool openHistory(class HistoryDatabase &db);

    std::mutex m_mutex;
    QString m_historyPath;
    WebStatus m_status;
    std::optional<QuotaUse> m_usage;
    std::optional<WebTones> m_tones;
};

// Serves the page and the API where [Web] Listen says: on the metrics' listener when the address
// is the same, else on a listener of its own. Belongs to the user-interface thread.
class WebFeed final {
public:
    // log is called on logOwner's thread with a line for the event log.
    WebFeed(QObject *logOwner, std::function<void(const QString &)> log);

    // Starts, restarts or stops both listeners as the settings say; the problems for the user in
    // *errors.
    void Apply(const SConfig &config, MetricsFeed &metrics, QStringList *errors);
    void Stop() { m_listener.Stop(); }
    int Port() const { return m_listener.Port(); } // of its own listener; 0 while none

    void Sample(const SampleRow &row);
    void Resync(qint64 time);
    void Link(bool reachable, std::optional<bool> pppUp, const QString &wanAddress);
    void Alarms(const QVector<ActiveAlarm> &active);
    void Usage(const std::optional<QuotaUse> &use);      // none while the traffic is not counted
    void Tones(const ToneReading &reading, qint64 time); // the last per-tone reading, taken at time

private:
    std::shared_ptr<HttpSite> site(const SConfig &config, QStringList *errors);

    QObject *m_logOwner;
    std::function<void(const QString &)> m_log;
    std::shared_ptr<MonitorWebData> m_data = std::make_shared<MonitorWebData>();
    HttpListener m_listener{{Msgs::WebListenBadValue, Msgs::WebListenNoIpv6, Msgs::WebListenFailed}};
    std::shared_ptr<HttpSite> m_site;
    QStringList m_siteMadeOf; // the settings and texts m_site was made of
};
