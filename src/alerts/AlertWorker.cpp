/*
 * Stores messages and sends the due ones one after another, blocking its thread during each
 * transfer. Configure(), Enqueue() and the one-shot timer lead to deliver(), which takes messages
 * from the outbox until none is due for a channel free to send, then has wake() set the timer for
 * the next moment worth trying. m_retries ties the steps together: failed() writes a channel's
 * next attempt there, waiting() turns it into the channels to skip, and a success removes it.
 */
#include "AlertWorker.h"

#include "AlertChannels.h"
#include "base/Clock.h"

AlertWorker::AlertWorker(QString databasePath, const std::atomic<bool> &stopping, AlertRetry retry)
    : m_path(std::move(databasePath)), m_stopping(stopping), m_retry(retry)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &AlertWorker::deliver);
}

bool AlertWorker::open()
{
    // Opened at first use, thus on the worker's own thread; after a failure each later call tries
    // again.
    if (!m_open && !(m_open = m_outbox.Open(m_path)))
        emit OutboxFailed(m_outbox.Error());
    return m_open;
}

void AlertWorker::Configure(const SConfig &config)
{
    m_config = config;
    m_retries.clear(); // changed settings may well work: try at once
    if (!open())
        return;
    QSet<QString> on;
    // row.on points to a member of SConfig, so a new channel row needs no change here.
    for (const AlertChannelRow &row : AlertChannelRows())
        if (config.*row.on)
            on << QLatin1String(row.name);
    if (!m_outbox.Keep(on))
        emit OutboxFailed(m_outbox.Error());
    deliver();
}

void AlertWorker::Enqueue(const QString &channel, qint64 due, const QByteArray &message)
{
    if (!open())
        return;
    const std::optional<int> dropped = m_outbox.Add(channel, due, message, m_config.AlertOutboxLimit);
    if (!dropped)
        emit OutboxFailed(m_outbox.Error());
    else if (*dropped > 0)
        emit Dropped(*dropped);
    deliver();
}

QSet<QString> AlertWorker::waiting(qint64 now) const
{
    QSet<QString> channels;
    // An entry whose time has come stays in m_retries, so that its delay goes on growing if the
    // next attempt fails too.
    for (auto it = m_retries.begin(); it != m_retries.end(); ++it)
        if (it->at > now)
            channels << it.key();
    return channels;
}

void AlertWorker::deliver()
{
    if (!m_open)
        return;
    qint64 now = Clock::Now().toSecsSinceEpoch();
    while (!m_stopping) {
        const std::optional<AlertOutbox::Entry> entry = m_outbox.Next(now, waiting(now));
        if (!entry)
            break;
        // A message that was sent but could not be removed would be picked again at once, so the
        // loop ends here instead of sending it repeatedly.
        if (send(*entry) && !m_outbox.Remove(entry->id)) {
            emit OutboxFailed(m_outbox.Error());
            return;
        }
        // A transfer can take many seconds, in which other messages fall due and retry times pass.
        now = Clock::Now().toSecsSinceEpoch();
    }
    wake(now);
}

bool AlertWorker::send(const AlertOutbox::Entry &entry)
{
    const AlertChannelRow *channel = AlertChannelNamed(entry.channel);
    const std::optional<AlertMessage> message = AlertMessage::FromJson(entry.message);
    // True makes deliver() remove the entry; otherwise it would come back for ever and hold up the
    // ones behind it.
    if (!channel || !message) // not of this program's making: nothing to deliver
        return true;
    QString error;
    std::optional<AlertRequest> request = channel->request(*message, m_config, &error);
    if (!request) {
        failed(entry.channel, QStringLiteral("settings: %1").arg(error));
        return false;
    }
    request->abort = &m_stopping;
    const AlertResult result = SendAlert(*request);
    if (!result.delivered) {
        failed(entry.channel, result.error);
        return false;
    }
    // remove() tells whether the channel had failed before, so Recovered is emitted only after a
    // failure.
    if (m_retries.remove(entry.channel))
        emit Recovered(entry.channel);
    return true;
}

void AlertWorker::failed(const QString &channel, const QString &reason)
{
    Retry &retry = m_retries[channel];
    // A new entry starts with a delay of 0, which the clamp lifts to firstSeconds. With 30 and 300
    // the delays are 30, 60, 120, 240 and then 300 seconds.
    retry.delay = std::clamp(retry.delay * 2, m_retry.firstSeconds, m_retry.lastSeconds);
    retry.at = Clock::Now().toSecsSinceEpoch() + retry.delay;
    if (retry.reason != reason)
        emit Failed(channel, reason);
    retry.reason = reason;
}

void AlertWorker::wake(qint64 now)
{
    // Messages of waiting channels are left out, because their due time has passed already; their
    // retry times are added below instead.
    std::optional<qint64> next = m_outbox.NextDue(waiting(now));
    for (const Retry &retry : std::as_const(m_retries))
        if (retry.at > now)
            next = std::min(next.value_or(retry.at), retry.at);
    if (!next) {
        m_timer.stop();
        return;
    }
    // Asked again at least hourly: the wall clock may have been set meanwhile.
    m_timer.start(int(std::clamp<qint64>(*next - now, 1, 3600)) * 1000);
}
