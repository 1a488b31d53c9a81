/*
 * Keeps the web page supplied and served. WebFeed's methods put the controller's latest news into
 * a shared MonitorWebData, which the site reads under the same mutex; history and events bypass
 * that copy and come from the database, opened anew for each request. Apply sets the database
 * path, gets the site for the settings, and then serves it through the metrics' listener or its
 * own.
 */
#include "WebFeed.h"

#include "history/ColumnReduction.h"
#include "history/HistoryDatabase.h"
#include "i18n/Translator.h"
#include "web/PageTexts.h"
#include "web/WebSite.h"

#include <QMetaObject>

namespace {

constexpr PlotSeries LineColumns[] = {PlotSeries::DsRate,   PlotSeries::UsRate,        PlotSeries::DsMargin,
                                      PlotSeries::UsMargin, PlotSeries::DsAttenuation, PlotSeries::UsAttenuation};
constexpr double LineScale[] = {1, 1, 0.1, 0.1, 0.1, 0.1};

// Each reduced column adds one value or none to every list filled here, so values[s][c] belongs to
// times[c]. The exception is resyncs, which gets an entry only from columns with a resync.
WebHistory historyOf(const ReducedRange &reduced)
{
    WebHistory history;
    for (int c = 0; c < reduced.Count(); ++c) {
        const PlotColumn &column = reduced.columns[c];
        history.times.append(reduced.ColumnStart(c));
        for (int s = 0; s < int(std::size(LineColumns)); ++s) {
            // The lowest value of the column stands for it, so a short dip survives the reduction.
            const SeriesColumn &series = column.series[int(LineColumns[s])];
            history.values[s].append(series.present ? std::optional<double>(series.min * LineScale[s]) : std::nullopt);
        }
        const ErrorColumn &errors = column.errors;
        // The order must match WebColumn from DsCrc on: e = 2, the downstream FEC count, lands at
        // DsCrc + 2.
        const std::optional<qint64> counts[] = {errors.dsCrc, errors.usCrc, errors.dsFec, errors.usFec};
        for (int e = 0; e < 4; ++e)
            history.values[int(WebColumn::DsCrc) + e].append(counts[e] ? std::optional<double>(double(*counts[e]))
                                                                       : std::nullopt);
        if (column.resyncs > 0)
            history.resyncs.append(column.resyncTime);
    }
    return history;
}

} // namespace

WebStatus MonitorWebData::Status()
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

bool MonitorWebData::openHistory(HistoryDatabase &db)
{
    QString path;
    {
        // Only the path is copied under the lock; opening the file does not hold up the threads
        // that need the mutex.
        std::lock_guard lock(m_mutex);
        path = m_historyPath;
    }
    return db.OpenForReading(path);
}

std::optional<WebHistory> MonitorWebData::History(qint64 from, qint64 to, int points)
{
    HistoryDatabase db;
    if (!openHistory(db))
        return std::nullopt;
    ColumnReducer reducer(from, to, points);
    db.Visit(from, to, reducer);
    return historyOf(reducer.Result());
}

std::optional<QVector<HistoryEvent>> MonitorWebData::Events(qint64 from, qint64 to, const QList<EventKind> &kinds,
                                                            int limit)
{
    HistoryDatabase db;
    if (!openHistory(db))
        return std::nullopt;
    return db.ReadEvents(from, to, kinds, limit);
}

std::optional<WebTones> MonitorWebData::Tones(qint64 at)
{
    // Only the last reading is kept: taken at 1000, it answers for 1000 and later, and 999 gets
    // none.
    std::lock_guard lock(m_mutex);
    return m_tones && m_tones->time <= at ? m_tones : std::nullopt;
}

std::optional<QuotaUse> MonitorWebData::Usage()
{
    std::lock_guard lock(m_mutex);
    return m_usage;
}

// Each tone's bits in the direction that carries it, with the downstream SNR.
void WebFeed::Tones(const ToneReading &reading, qint64 time)
{
    const ToneChartModel model(reading);
    WebTones tones{.time = time, .bits = {}, .snrDb = reading.snrDb};
    // A tone without a value counts as 0 bits, which keeps the list's index equal to the tone
    // number.
    for (int tone = 0; tone < model.ToneCount(); ++tone)
        tones.bits.append(int(model.Value(ToneChartModel::Quantity::Bits, tone).value_or(0)));
    m_data->SetTones(tones);
}

WebFeed::WebFeed(QObject *logOwner, std::function<void(const QString &)> log)
    : m_logOwner(logOwner), m_log(std::move(log))
{
}

// Null means not to serve: without an error when no address is set, with one when an address
// beyond loopback lacks a user or password.
std::shared_ptr<HttpSite> WebFeed::site(const SConfig &config, QStringList *errors)
{
    if (config.WebListen.trimmed().isEmpty())
        return nullptr;
    WebLogin login{!IsLoopbackListen(config.WebListen), config.WebUser, config.WebPassword, config.WebMetricsNeedLogin};
    if (login.required && (login.user.isEmpty() || login.password.isEmpty())) {
        errors->append(Msg(Msgs::WebNeedsLogin).arg(config.WebListen));
        return nullptr;
    }
    const QByteArray texts = PageTextsJson();
    // What the site is built from is compared as text; while nothing differs, the same site goes
    // on being used.
    const QStringList madeOf{config.WebListen.trimmed(), login.user, login.password,
                             QString::number(login.metricsNeedLogin), QString::fromUtf8(texts)};
    if (m_site && madeOf == m_siteMadeOf)
        return m_site;
    QObject *owner = m_logOwner;
    auto log = m_log;
    m_site = std::make_shared<WebSite>(m_data, login, texts, [owner, log](const QString &text) {
        QMetaObject::invokeMethod(
            owner, [log, text] { log(text); }, Qt::QueuedConnection);
    });
    m_siteMadeOf = madeOf;
    return m_site;
}

void WebFeed::Apply(const SConfig &config, MetricsFeed &metrics, QStringList *errors)
{
    m_data->SetHistoryPath(HistoryDatabasePath());
    const std::shared_ptr<HttpSite> web = site(config, errors);
    const bool shared = web && SameListen(config.WebListen, config.MetricsListen);
    if (!shared)
        m_listener.Stop(); // before the metrics may take its address
    QString error;
    if (!metrics.Listen(config.MetricsListen, &error, shared ? web : nullptr))
        errors->append(error);
    if (!shared && web && !m_listener.Listen(config.WebListen, nullptr, web, &error))
        errors->append(error);
    // site() tests m_site before m_siteMadeOf, so dropping it is enough to have the next one built
    // anew.
    if (!web)
        m_site.reset();
}

void WebFeed::Sample(const SampleRow &row)
{
    // The change runs with the mutex held and must not call back into m_data, whose mutex is not
    // recursive.
    m_data->Update([&](WebStatus &status, auto &) { status.line = row.sample; });
}

void WebFeed::Resync(qint64 time)
{
    m_data->Update([&](WebStatus &status, auto &) { status.lastResync = time; });
}

void WebFeed::Link(bool reachable, std::optional<bool> pppUp, const QString &wanAddress)
{
    m_data->Update([&](WebStatus &status, auto &) {
        status.reachable = reachable;
        // Out of reach, the PPP state and address passed in are ignored and become unknown.
        status.pppUp = reachable ? pppUp : std::nullopt;
        status.wanAddress = reachable ? wanAddress : QString();
        if (!reachable)
            status.line.reset(); // nothing stale
    });
}

void WebFeed::Alarms(const QVector<ActiveAlarm> &active)
{
    // Built before Update, so the lock covers one assignment; the list replaces the old one, and
    // ended alarms vanish with it.
    QVector<WebStatus::Alarm> alarms;
    for (const ActiveAlarm &alarm : active)
        alarms.append(
            {QString::fromLatin1(AlarmRuleRowOf(alarm.rule).metricLabel), alarm.severity, alarm.text, alarm.since});
    m_data->Update([&](WebStatus &status, auto &) { status.alarms = alarms; });
}

void WebFeed::Usage(const std::optional<QuotaUse> &use)
{
    m_data->Update([&](WebStatus &, std::optional<QuotaUse> &usage) { usage = use; });
}
