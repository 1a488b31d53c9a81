/*
 * Carries alarm events from the caller's thread to the outbox worker on its own thread, and sends
 * test messages on a separate one. Apply comes first: it stores the settings and starts the worker
 * once a channel is on; until then Tell drops its events. Tell builds the message, chooses
 * channels and due time, and queues the JSON to the worker. The worker's signals come back to the
 * dispatcher's thread, where they are logged. AlertTest bypasses the outbox and calls the
 * channel's request function and SendAlert itself.
 */
#include "AlertDispatcher.h"

#include "AlertChannels.h"
#include "base/Clock.h"
#include "i18n/Translator.h"
#include "linedata/FigureText.h"

namespace {

using namespace Qt::Literals::StringLiterals;

QString channelName(const QString &channel)
{
    // A name that no row has is shown as it is.
    const AlertChannelRow *row = AlertChannelNamed(channel);
    return row ? Msg(row->where) : channel;
}

std::optional<double> valueOf(AlarmRule rule, const std::optional<LineSample> &line)
{
    // LowMargin is the one rule with a value: the smaller of the two margins, in dB. 62 and 85
    // tenths give 6.2; if either margin is missing, there is no value.
    if (rule != AlarmRule::LowMargin || !line || !line->dsMarginTenths || !line->usMarginTenths)
        return std::nullopt;
    return std::min(*line->dsMarginTenths, *line->usMarginTenths) / 10.0;
}

QString titleOf(AlertMessage::State state)
{
    switch (state) {
    case AlertMessage::State::Raised:
        return Msg(Msgs::AlarmRaisedTitle);
    case AlertMessage::State::Cleared:
        return Msg(Msgs::AlarmClearedTitle);
    case AlertMessage::State::Notice:
        return Msg(Msgs::AlarmNoticeTitle);
    case AlertMessage::State::Test:
        break;
    }
    return Msg(Msgs::AlertTestTitle);
}

// How long an alarm held: seconds while under a minute, then as the history shows durations.
QString heldText(qint64 seconds)
{
    return seconds < 60 ? Msg(Msgs::AlertHeldSeconds).arg(seconds) : DurationText(seconds);
}

} // namespace

QString AlertFailureText(const QString &reason)
{
    // The prefix marks a reason that comes from a bad setting, as AlertTest builds it: "settings:
    // token" is shown through the translated message with "token" in it. Other reasons pass
    // unchanged.
    static const QString settings = u"settings: "_s;
    return reason.startsWith(settings) ? Msg(Msgs::AlertBadSetting).arg(reason.mid(settings.size())) : reason;
}

AlertDispatcher::AlertDispatcher(LogFunction log, std::function<QString()> databasePath, AlertRetry retry)
    : m_log(std::move(log)), m_databasePath(std::move(databasePath)), m_retry(retry)
{
}

AlertDispatcher::~AlertDispatcher()
{
    if (!m_thread)
        return;
    m_stopping = true; // a delivery under way ends, no other starts
    // The messages handed over are stored before the thread's loop ends: they go after the restart.
    QMetaObject::invokeMethod(
        m_worker, [] {}, Qt::BlockingQueuedConnection);
    // quit ends the event loop and wait blocks until the thread is done; a QThread must not be
    // destroyed while it is still running.
    m_thread->quit();
    m_thread->wait();
}

void AlertDispatcher::start()
{
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(u"Alerts"_s);
    m_worker = new AlertWorker(m_databasePath(), m_stopping, m_retry);
    // Moved before the thread starts, so the calls queued to the worker run there. Its signals
    // then reach this object through its own event loop, and m_log is called on the dispatcher's
    // thread.
    m_worker->moveToThread(m_thread.get());
    connect(m_thread.get(), &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &AlertWorker::Failed, this, &AlertDispatcher::logFailure);
    connect(m_worker, &AlertWorker::Recovered, this,
            [this](const QString &channel) { m_log(Msg(Msgs::AlertRecovered).arg(channelName(channel))); });
    connect(m_worker, &AlertWorker::Dropped, this, [this](int count) { m_log(Msg(Msgs::AlertOutboxFull).arg(count)); });
    connect(m_worker, &AlertWorker::OutboxFailed, this,
            [this](const QString &reason) { m_log(Msg(Msgs::AlertOutboxFailed).arg(reason)); });
    m_thread->start();
}

void AlertDispatcher::logFailure(const QString &channel, const QString &reason)
{
    m_log(Msg(Msgs::AlertFailed).arg(channelName(channel), AlertFailureText(reason)));
}

void AlertDispatcher::Apply(const SConfig &config)
{
    m_config = config;
    const auto &rows = AlertChannelRows();
    const bool anyOn = std::any_of(rows.begin(), rows.end(), [&config](const auto &row) { return config.*row.on; });
    // Once started, the thread stays even when all channels are switched off, and the worker still
    // gets the new settings.
    if (!m_thread && !anyOn)
        return;
    if (!m_thread)
        start();
    // The lambda holds its own copy of the settings, since it runs later on the other thread.
    // Queued calls keep their order, so a message told after Apply reaches the worker after these
    // settings.
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, config] { worker->Configure(config); });
}

AlertMessage AlertDispatcher::messageOf(const AlertEvent &event, const std::optional<LineSample> &line) const
{
    AlertMessage message;
    message.state = event.state;
    message.rule = QLatin1String(AlarmRuleRowOf(event.rule).metricLabel);
    message.severity = event.severity;
    message.title = titleOf(event.state);
    message.text = event.text;
    message.time = event.time;
    message.value = valueOf(event.rule, line);
    // A rule without a figure in the settings leaves the threshold unset. heldSeconds is unset
    // here too; Tell fills it for a clear.
    if (const auto figure = AlarmRuleRowOf(event.rule).figure)
        message.threshold = m_config.Alarms.*figure;
    message.line = AlertLineFigures(line);
    return message;
}

void AlertDispatcher::Tell(const AlertEvent &event, const std::optional<LineSample> &line)
{
    if (!m_thread)
        return; // no channel was ever on
    AlertMessage message = messageOf(event, line);
    QSet<QString> channels;
    for (const AlertChannelRow &row : AlertChannelRows())
        if (AlertChannelTakes(row, m_config, message))
            channels << QLatin1String(row.name);
    // Recorded before the return for an empty set below, so the matching clear finds its raise
    // even if no channel took it.
    if (event.state == AlertMessage::State::Raised)
        m_pairs.Raised(message.rule, event.time, channels);
    if (event.state == AlertMessage::State::Cleared) {
        const AlertPairs::Clear clear = m_pairs.Cleared(message.rule, event.time);
        // The channels remembered for the raise replace those just picked by severity, so a change
        // of settings in between doesn't separate the two. If the pairing gives none, the pick
        // stands.
        if (clear.channels)
            channels = *clear.channels;
        // The assignment is meant: it stores the time held and tests whether there is one.
        if ((message.heldSeconds = clear.heldSeconds))
            message.text = Msg(Msgs::AlertHeldFor).arg(message.text, heldText(*clear.heldSeconds));
    }
    if (channels.isEmpty())
        return;
    const QByteArray json = message.ToJson();
    const qint64 due =
        AlertDueTime(message, m_config.AlertQuietStart, m_config.AlertQuietEnd, Clock::Now().toLocalTime());
    for (const QString &channel : std::as_const(channels))
        QMetaObject::invokeMethod(m_worker,
                                  [worker = m_worker, channel, due, json] { worker->Enqueue(channel, due, json); });
}

AlertTest::AlertTest(const QString &channel, const SConfig &config)
{
    AlertMessage message;
    message.state = AlertMessage::State::Test;
    message.title = titleOf(message.state);
    message.text = Msg(Msgs::AlertTestText);
    message.time = Clock::Now().toSecsSinceEpoch();
    const AlertChannelRow *row = AlertChannelNamed(channel);
    // channel must be the name of a row in AlertChannelRows, since row is used right below.
    Q_ASSERT(row);
    QString error;
    std::optional<AlertRequest> request = row->request(message, config, &error);
    if (!request) {
        const QString answer = Msg(Msgs::AlertTestFailed).arg(AlertFailureText(u"settings: "_s + error));
        // Queued because the constructor is still running: nobody can have connected to Finished
        // yet, and a direct emit would be lost.
        QMetaObject::invokeMethod(
            this, [this, answer] { emit Finished(answer); }, Qt::QueuedConnection);
        return;
    }
    // Must be set before the request is copied into the thread's lambda. The destructor raises the
    // flag and waits, so the flag and m_result outlive the thread that uses them.
    request->abort = &m_stopping;
    m_thread.reset(QThread::create([this, request = *request] { m_result = SendAlert(request); }));
    m_thread->setObjectName(u"AlertTest"_s);
    // Queued to this object's thread: the result is read after the thread wrote it.
    connect(m_thread.get(), &QThread::finished, this, [this] {
        emit Finished(m_result.delivered ? Msg(Msgs::AlertTestSent) : Msg(Msgs::AlertTestFailed).arg(m_result.error));
    });
    m_thread->start();
}

AlertTest::~AlertTest()
{
    // There is no thread if the settings were refused.
    if (!m_thread)
        return;
    m_stopping = true;
    m_thread->wait();
}
