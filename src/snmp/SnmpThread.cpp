/*
 * Sends a prepared request once per interval on its own thread, turns the reply into texts,
 * counters and rates, and waits until the creating thread has shown them. The poll thread writes
 * m_results and ShowResults reads it, both under PollLock, which must be free before the blocking
 * hand-over. Stopping has to raise the flags, wake the pause and keep delivering queued hand-overs
 * until the thread ends, or the two threads would wait for each other. Interface speeds travel in
 * separate requests between polls.
 */
#include "SnmpThread.h"

#include "SnmpQueries.h"
#include "base/Clock.h"

#include <QCoreApplication>
#include <chrono>

namespace {

std::unique_ptr<TSnmpClient> speedClient(const SnmpAgent &agent, const QString &counterOid)
{
    // A counter outside the interface table has no speed OID; the null client then makes speedOf
    // report 0.
    const QString speedOid = SpeedOidOf(counterOid);
    if (speedOid.isEmpty())
        return {};
    auto client = std::make_unique<TSnmpClient>(agent);
    client->PrepareGet({speedOid});
    return client;
}

} // namespace

TSnmpThread::TSnmpThread(const SnmpTarget &target, int interval)
    : m_target(target), m_pollInterval(std::max(interval, MinPollInterval)),
      SnmpClient(std::make_unique<TSnmpClient>(target.agent))
{
    QStringList oids;
    for (const QString &oid : {m_target.inOid, m_target.outOid, m_target.uptimeOid})
        if (!oid.isEmpty())
            oids << oid;
    SnmpClient->PrepareGet(oids);
    // Made here: OIDs are parsed on the thread that set the library up.
    m_inSpeed = speedClient(target.agent, target.inOid);
    m_outSpeed = speedClient(target.agent, target.outOid);
    // Started last, because the poll thread uses the clients without a lock.
    start();
}

TSnmpThread::~TSnmpThread()
{
    // Set before queued calls are delivered, so that ShowResults returns without emitting. The
    // destructor belongs on the creating thread, which is the one that can deliver this object's
    // events.
    Stopping = true;
    requestInterruption();
    {
        // Under the lock, so the wake cannot fall between the pause's test of the flag and its
        // sleep.
        std::lock_guard lock(m_pauseLock);
        m_stopRequested = true;
    }
    m_wake.notify_all();
    // A hand-over queued now returns at once; running it frees the waiting poll thread.
    while (!wait(10))
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

bool TSnmpThread::NeedsRestart(const SnmpTarget &target, int interval)
{
    if (target != m_target)
        return true;
    // The next pause reads the new interval; one already under way keeps its length.
    m_pollInterval = std::max(interval, MinPollInterval);
    return false;
}

quint32 TSnmpThread::CounterDelta(quint32 previous, quint32 current)
{
    // A failed read is stored as 0, so without the first test the next good reading would pass for
    // traffic in full. 5000 to 7500 gives 2500; 4294967000 to 200 gives 0.
    if ((previous == 0) != (current == 0) || current < previous)
        return 0;
    return current - previous;
}

double TSnmpThread::Rate(quint32 delta, quint32 previousTick, quint32 tick)
{
    // The unsigned difference survives the tick's wrap: from 4294967000 to 704 is 1000 ms, so 2048
    // bytes make 2 KiB/s.
    const double seconds = double(quint32(tick - previousTick)) * 0.001;
    if (seconds <= 0)
        return 0;
    return std::min(double(delta) / 1024 / seconds, MaxRate);
}

bool TSnmpThread::pause()
{
    std::unique_lock lock(m_pauseLock);
    // True when the interval has run out, false when the stop request ended it.
    return !m_wake.wait_for(lock, std::chrono::milliseconds(m_pollInterval.load()), [this] { return m_stopRequested; });
}

void TSnmpThread::Execute()
{
    while (!isInterruptionRequested()) {
        if (!pause())
            break;
        const SnmpReply reply = SnmpClient->SendPrepared();
        // Without a reply the last counters and tick stay, so the next rate is the average over
        // the longer gap.
        if (!reply.Received)
            continue;
        const auto tick = quint32(Clock::MillisecondsSinceBoot());
        {
            std::lock_guard lock(PollLock);
            takeReply(reply, tick);
        }
        if (isInterruptionRequested())
            break;
        QMetaObject::invokeMethod(this, &TSnmpThread::ShowResults, Qt::BlockingQueuedConnection);
        // Starts at 0, so the speeds are asked after the first hand-over; 59 then counts down over
        // sixty more.
        if (!isInterruptionRequested() && m_pollsToSpeed-- == 0) {
            m_pollsToSpeed = SpeedEveryPolls - 1;
            askSpeeds();
        }
    }
}

// After a poll's hand-over: the next polls carry the speeds.
void TSnmpThread::askSpeeds()
{
    // Asked before taking the lock, so a slow agent does not hold up ShowResults.
    const quint32 in = speedOf(m_inSpeed.get()), out = speedOf(m_outSpeed.get());
    std::lock_guard lock(PollLock);
    m_results.InSpeedBps = in;
    m_results.OutSpeedBps = out;
}

quint32 TSnmpThread::speedOf(TSnmpClient *client)
{
    if (!client || client->PreparedOids().isEmpty())
        return 0;
    const SnmpReply reply = client->SendPrepared();
    const QString value = reply.Ok() ? reply.Value(client->PreparedOids().constFirst()) : QString();
    // The whole text must be digits, since ReadCounter alone would accept a leading number.
    return IsDigits(value) ? ReadCounter(value) : 0;
}

void TSnmpThread::takeReply(const SnmpReply &reply, quint32 tick)
{
    // An error reply carries no values (v1 echoes the request's NULLs).
    const auto value = [&reply](const QString &oid) { return reply.ErrorStatus == 0 ? reply.Value(oid) : QString(); };
    // The caller holds PollLock. A counter that is not polled stays 0 in both readings, so its
    // rate is 0.
    quint32 in = 0, out = 0;
    if (!m_target.inOid.isEmpty()) {
        m_results.InText = value(m_target.inOid);
        in = ReadCounter(m_results.InText);
    }
    if (!m_target.outOid.isEmpty()) {
        m_results.OutText = value(m_target.outOid);
        out = ReadCounter(m_results.OutText);
    }
    if (!m_target.uptimeOid.isEmpty())
        m_results.UptimeText = value(m_target.uptimeOid);
    const auto numeric = [](const QString &oid, const QString &text) { return oid.isEmpty() || IsDigits(text); };
    m_results.CountersRead = reply.ErrorStatus == 0 && numeric(m_target.inOid, m_results.InText) &&
                             numeric(m_target.outOid, m_results.OutText);
    if (FirstPoll) {
        FirstPoll = false;
    } else {
        m_results.InRate = Rate(CounterDelta(m_results.LastIn, in), LastTick, tick);
        m_results.OutRate = Rate(CounterDelta(m_results.LastOut, out), LastTick, tick);
    }
    // An error reply stores zeros here, so the rate is 0 for this poll and for the next good one.
    m_results.LastIn = in;
    m_results.LastOut = out;
    LastTick = tick;
    if (reply.ErrorStatus != 0 && !m_errorReported) {
        m_errorReported = true;
        const QStringList &oids = SnmpClient->PreparedOids();
        m_results.AgentErrorStatus = reply.ErrorStatus;
        // The error index counts from one: 2 names oids[1].
        m_results.AgentErrorOid =
            reply.ErrorIndex >= 1 && reply.ErrorIndex <= oids.size() ? oids[reply.ErrorIndex - 1] : QStringLiteral("?");
    }
}

void TSnmpThread::ShowResults()
{
    if (Stopping)
        return;
    std::lock_guard lock(PollLock);
    emit Results(m_results);
    m_results.AgentErrorStatus = 0; // reported once
}
