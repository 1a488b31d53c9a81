/*
 * Buffers samples, events and traffic hours in memory and writes them together in one transaction
 * from flush(). Store, RecordEvent, the traffic timer and the destructor lead there; open() comes
 * first and makes a new connection when a failure has set m_reopen. The queues are emptied after
 * the commit, so a failed write leaves them for the next attempt, and the signals go out last.
 * Pruning follows a successful write about once a day, in steps through the event loop, so that
 * reads and writes on the same connection get their turn between steps.
 */
#include "HistoryRecorder.h"

#include "base/Clock.h"
#include "i18n/Translator.h"
#include "linedata/FigureText.h"

#include <QFile>

namespace {

constexpr qint64 SecondsPerDay = 24 * 60 * 60;

// Moves a broken file, with the WAL journal that belongs to it, out of the way under a name of
// its own; the shared-memory index is only a cache. The system's error when it cannot.
std::optional<QString> moveBroken(const QString &path, QString &brokenPath)
{
    const QString stem = path + QStringLiteral(".broken-") + Clock::Now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    brokenPath = stem;
    // Two broken files within one second share a stem: the second gets the suffix -2, the next -3.
    // A journal left alone under a name also makes it taken, as SQLite would pair it with the
    // renamed file.
    for (int n = 2; QFile::exists(brokenPath) || QFile::exists(brokenPath + QStringLiteral("-wal")); ++n)
        brokenPath = stem + QStringLiteral("-%1").arg(n);
    QFile file(path);
    if (!file.rename(brokenPath))
        return file.errorString();
    const QString wal = path + QStringLiteral("-wal");
    if (QFile::exists(wal) && !QFile::rename(wal, brokenPath + QStringLiteral("-wal")))
        QFile::remove(wal); // never replayed into the fresh file
    QFile::remove(path + QStringLiteral("-shm"));
    return std::nullopt;
}

// The timeline's line of a resync: the rates and the DS margin before and after, "?" where missing.
QString resyncText(const ResyncEvent &resync)
{
    return Msg(Msgs::HistoryResyncEvent)
        .arg(FigureText(resync.oldDsRateKbps), FigureText(resync.newDsRateKbps), FigureText(resync.oldUsRateKbps),
             FigureText(resync.newUsRateKbps), DecibelText(resync.dsMarginBeforeTenths),
             DecibelText(resync.dsMarginAfterTenths));
}

} // namespace

HistoryRecorder::HistoryRecorder(const QString &path, Report report, QObject *parent)
    : QObject(parent), m_path(path), m_report(std::move(report))
{
    m_trafficTimer.setSingleShot(true);
    m_trafficTimer.setInterval(TrafficWriteMs);
    connect(&m_trafficTimer, &QTimer::timeout, this, &HistoryRecorder::flush);
    open(true);
}

HistoryRecorder::~HistoryRecorder()
{
    // What is queued (the traffic counted since the last write, samples while the file is
    // locked) gets a few more tries, each up to the busy timeout.
    for (int attempt = 0; attempt < FinalWriteTries && !m_disabled && pending(); ++attempt)
        flush();
    if (pending() && !m_disabled && m_report)
        m_report(
            Msg(Msgs::HistoryNotWrittenAtExit).arg(m_queue.size()).arg(m_events.size()).arg(m_path, m_db.ErrorText()));
}

bool HistoryRecorder::pending() const
{
    return !m_queue.empty() || !m_events.empty() || !m_traffic.empty();
}

void HistoryRecorder::SetKeepDays(int days)
{
    m_keepDays = std::max(days, 1);
}

void HistoryRecorder::SetQueueLimit(int samples)
{
    m_queueLimit = std::max(samples, 1);
}

void HistoryRecorder::pause(const QString &line)
{
    // One line per pause: further failures stay silent until flush() has written successfully and
    // cleared m_paused.
    if (m_paused)
        return;
    m_paused = true;
    if (m_report)
        m_report(line);
}

void HistoryRecorder::pauseOnError()
{
    const QString reason = m_db.ErrorText();
    pause(m_db.Locked() ? Msg(Msgs::HistoryLocked).arg(m_path, reason).arg(m_queueLimit)
                        : Msg(Msgs::HistoryPaused).arg(m_path, reason));
}

bool HistoryRecorder::open(bool check)
{
    if (m_disabled)
        return false;
    // m_reopen overrides an open connection and stays set until a new one has succeeded, so a
    // failed reconnect is tried again by the next caller.
    if (m_db.IsOpen() && !m_reopen)
        return true;
    // Once an open has succeeded, later reconnects skip the check, which would read through the
    // whole file again.
    HistoryDatabase::Opened opened = m_db.OpenForWriting(m_path, check && !m_checked);
    if (opened == HistoryDatabase::Opened::Broken) {
        const QString reason = m_db.ErrorText();
        QString brokenPath;
        if (const std::optional<QString> error = moveBroken(m_path, brokenPath)) {
            pause(Msg(Msgs::HistoryBrokenNotRenamed).arg(m_path, reason, *error));
            return false;
        }
        if (m_report)
            m_report(Msg(Msgs::HistoryFileBroken).arg(m_path, reason, brokenPath));
        // A second Broken is not moved away again; it ends in the pause below like other failures.
        opened = m_db.OpenForWriting(m_path, false);
    }
    if (opened == HistoryDatabase::Opened::Newer) {
        // Holds for the rest of the run: open() and the recording methods return early from now
        // on, so nothing is queued for a file that will not be written.
        m_disabled = true;
        if (m_report)
            m_report(Msg(Msgs::HistoryNewerFile).arg(m_path));
        return false;
    }
    if (opened != HistoryDatabase::Opened::Ok) {
        pauseOnError();
        return false;
    }
    m_checked = true;
    m_reopen = false;
    return true;
}

std::optional<LineSample> HistoryRecorder::LastSample()
{
    return open(true) ? m_db.LastSample() : std::nullopt;
}

void HistoryRecorder::Store(const LineInterval &interval)
{
    if (m_disabled)
        return;
    // A copy, because keepTimeOrder() may move the sample's time and the resync's with it.
    LineInterval pending = interval;
    keepTimeOrder(pending);
    m_queue.push_back(pending);
    // The limit is at least 1, so a pop leaves an element and front() stays valid. With a limit of
    // 3 and 4 queued, the oldest goes and the second becomes the front, marked as following a gap.
    while (int(m_queue.size()) > m_queueLimit) {
        m_queue.pop_front();
        ++m_lost;
        // Its sample before is gone from the file: the interval cannot be told.
        m_queue.front().row.afterGap = true;
        m_queue.front().row.deltas = {};
    }
    if (pending.resync)
        queueEvent({pending.row.sample.time, EventKind::Resync, resyncText(*pending.resync)});
    flush();
}

void HistoryRecorder::keepTimeOrder(LineInterval &interval)
{
    // The file's newest time is read once, as soon as the file opens. Until then order is kept
    // against the queued samples alone, and the maximum keeps a later time already given to one of
    // them.
    if (!m_newestRead && open(true)) {
        m_newestRead = true;
        if (const auto span = m_db.TimeSpan())
            m_newest = std::max(m_newest.value_or(span->second), span->second);
    }
    qint64 &time = interval.row.sample.time;
    // With the newest at 1000, a sample at 940 is stored at 1001 and one event, also at 1001,
    // tells of it; the next at 960 goes to 1002 without an event. An equal time counts as behind
    // too. The text is made before time is overwritten, so it shows what the clock really said.
    if (m_newest && time <= *m_newest) {
        if (!m_clockBehind)
            queueEvent({*m_newest + 1, EventKind::ClockChanged,
                        Msg(Msgs::ClockSetBack).arg(UtcTimeText(*m_newest), UtcTimeText(time))});
        m_clockBehind = true;
        time = *m_newest + 1;
        if (interval.resync)
            interval.resync->time = time;
    } else {
        m_clockBehind = false;
        // With 400 days kept, a step of more than 34,560,000 seconds is a jump. A cutoff measured
        // from such a sample would lie beyond the previous newest one, so the write that stores it
        // does no prune.
        if (m_newest && time - *m_newest > qint64(m_keepDays) * SecondsPerDay) {
            queueEvent({time, EventKind::ClockChanged,
                        Msg(Msgs::ClockJumpedAhead).arg(UtcTimeText(*m_newest), UtcTimeText(time))});
            m_skipPrune = true;
        }
    }
    m_newest = time;
}

void HistoryRecorder::RecordEvent(EventKind kind, const QString &text, qint64 time)
{
    if (m_disabled)
        return;
    queueEvent({time, kind, text.left(HistoryDatabase::MaxEventTextChars)});
    flush();
}

void HistoryRecorder::RecordTraffic(qint64 time, quint64 in, quint64 out)
{
    if (m_disabled || (in == 0 && out == 0))
        return;
    const qint64 hour = HourOf(time);
    // An hour already waiting is returned unchanged by try_emplace, so the bytes of one hour add
    // up in one entry.
    TrafficHour &total = m_traffic.try_emplace(hour, TrafficHour{hour, 0, 0}).first->second;
    total.in += in;
    total.out += out;
    // The map is sorted by hour, so the earliest hour is dropped first, whatever the order of
    // arrival.
    while (int(m_traffic.size()) > m_queueLimit) {
        m_traffic.erase(m_traffic.begin());
        ++m_lostTrafficHours;
    }
    // A running timer is left alone: restarting it would let steady traffic put off the write
    // without end.
    if (!m_trafficTimer.isActive())
        m_trafficTimer.start();
}

QVector<TrafficHour> HistoryRecorder::ReadTraffic(qint64 from, qint64 to)
{
    QVector<TrafficHour> hours = open(false) ? m_db.ReadTraffic(from, to) : QVector<TrafficHour>();
    for (const auto &[hour, pending] : m_traffic) {
        if (hour < from || hour > to)
            continue;
        // Bytes still waiting are added to the stored row of their hour, or inserted where the
        // hour belongs. The binary search needs the stored hours in ascending order, and inserting
        // at its result keeps them so.
        const auto stored = std::lower_bound(hours.begin(), hours.end(), hour,
                                             [](const TrafficHour &row, qint64 time) { return row.hour < time; });
        if (stored != hours.end() && stored->hour == hour) {
            stored->in += pending.in;
            stored->out += pending.out;
        } else {
            hours.insert(stored, pending);
        }
    }
    return hours;
}

void HistoryRecorder::queueEvent(const HistoryEvent &event)
{
    m_events.push_back(event);
    while (int(m_events.size()) > m_queueLimit) {
        m_events.pop_front();
        ++m_lostEvents;
    }
}

bool HistoryRecorder::write()
{
    // A false from here on may leave the transaction open: the caller has to roll back. The queues
    // are not touched, so the same rows can be written again.
    if (!m_db.Begin())
        return false;
    for (const LineInterval &pending : m_queue)
        if (!m_db.InsertSample(pending.row.sample, pending.row.afterGap) ||
            (pending.resync && !m_db.InsertResync(*pending.resync)))
            return false;
    for (const HistoryEvent &event : m_events)
        if (!m_db.InsertEvent(event))
            return false;
    for (const auto &entry : m_traffic)
        if (!m_db.AddTraffic(entry.second))
            return false;
    return m_db.Commit();
}

bool HistoryRecorder::startPrune(qint64 now)
{
    const std::optional<std::pair<qint64, qint64>> span = m_db.TimeSpan();
    // The smaller of newest sample and now counts, so neither a clock running ahead nor an old
    // file moves the cutoff too far. Newest at day 1000, now at day 1010 and 400 days kept give
    // day 600.
    qint64 before = std::min(span ? span->second : now, now) - qint64(m_keepDays) * SecondsPerDay;
    if (span) {
        const std::optional<bool> clockChanged = m_db.HasEventSince(EventKind::ClockChanged, span->first);
        if (!clockChanged)
            return false;
        // Stored times around a clock change say little about real age. If the samples start at
        // day 100, the cutoff is day 101 at the latest.
        if (*clockChanged)
            before = std::min(before, span->first + SecondsPerDay);
    }
    // With 30 days of samples kept, the traffic cutoff lies 370 days further back, 400 in all;
    // from 400 days up both cutoffs are the same.
    const qint64 trafficBefore = before - std::max(0, TrafficKeepDays - m_keepDays) * SecondsPerDay;
    m_pruning = PruneRun{before, trafficBefore, 0};
    return true;
}

bool HistoryRecorder::stepPrune()
{
    bool more = false;
    // m_pruning is cleared both on failure and after the last step, so callers tell the two apart
    // by the return value.
    if (!pruneStep(m_pruning->before, m_pruning->trafficBefore, more)) {
        m_db.Rollback();
        m_pruning.reset();
        return false;
    }
    ++m_pruning->steps;
    if (!more) {
        if (m_pruning->steps > 1)
            m_db.Checkpoint();
        m_pruning.reset();
    }
    return true;
}

void HistoryRecorder::continuePrune()
{
    // Prune() may have finished the run while this call waited in the event loop.
    if (!m_pruning)
        return;
    if (!open(false) || !stepPrune()) {
        m_pruning.reset();
        m_reopen = true;
        m_lastPrune = 0; // tried again with the next sample
        return;
    }
    // With this as context, the pending call is dropped when the recorder is destroyed first.
    if (m_pruning)
        QTimer::singleShot(0, this, &HistoryRecorder::continuePrune);
}

bool HistoryRecorder::pruneStep(qint64 before, qint64 trafficBefore, bool &more)
{
    if (!m_db.Begin())
        return false;
    const std::optional<qint64> stop = m_db.PruneStop(before, PruneStepSamples);
    // A value from PruneStop ends this step early and asks for another. Without one the step
    // reaches before, and then the old traffic hours go in the same transaction.
    more = bool(stop);
    return m_db.DeleteBefore(stop.value_or(before)) && (more || m_db.DeleteTrafficBefore(trafficBefore)) &&
           m_db.Commit();
}

void HistoryRecorder::flush()
{
    if (!pending() || !open(true))
        return;
    const std::optional<qint64> newest =
        m_queue.empty() ? std::nullopt : std::optional<qint64>(m_queue.back().row.sample.time);
    // m_lastPrune starts at 0, so the first sample written in a run makes a prune due, while
    // events or traffic alone never do. After a clock jump the write counts as a prune, which puts
    // the next one off by a day of sample time.
    const bool pruneDue = newest && *newest - m_lastPrune >= SecondsPerDay && !m_skipPrune;
    if (!write()) {
        m_db.Rollback();
        m_reopen = true; // a connection after an I/O error is not trusted further
        pauseOnError();
        if (!m_traffic.empty())
            m_trafficTimer.start(); // tried again then, or with the next sample
        return;
    }
    // A prune that fails is tried again with the next sample. Its first step is done now, the
    // others each after what this thread has queued meanwhile (reads, writes).
    if (pruneDue && !(startPrune(Clock::Now().toSecsSinceEpoch()) && stepPrune()))
        m_reopen = true;
    else if (newest && (pruneDue || std::exchange(m_skipPrune, false)))
        m_lastPrune = *newest;
    if (pruneDue && m_pruning)
        QTimer::singleShot(0, this, &HistoryRecorder::continuePrune);
    // Emptied before the signals: a slot that calls back into the recorder cannot write these rows
    // twice or change the containers being looped over.
    const std::deque<LineInterval> stored = std::exchange(m_queue, {});
    const std::deque<HistoryEvent> storedEvents = std::exchange(m_events, {});
    const bool trafficStored = !std::exchange(m_traffic, {}).empty();
    m_trafficTimer.stop();
    if (m_paused) {
        m_paused = false;
        reportResumed(int(stored.size()));
    }
    for (const LineInterval &pending : stored)
        emit SampleStored(pending.row);
    for (const HistoryEvent &event : storedEvents)
        emit EventStored(event);
    if (trafficStored)
        emit TrafficStored();
}

void HistoryRecorder::reportResumed(int written)
{
    if (m_report) {
        m_report(m_lost ? Msg(Msgs::HistoryResumedWithLoss).arg(written).arg(m_lost)
                        : Msg(Msgs::HistoryResumed).arg(written));
        if (m_lostEvents)
            m_report(Msg(Msgs::HistoryEventsLost).arg(m_lostEvents));
        if (m_lostTrafficHours)
            m_report(Msg(Msgs::HistoryTrafficLost).arg(m_lostTrafficHours));
    }
    // Cleared even without a report callback, so the next pause counts from zero.
    m_lost = 0;
    m_lostEvents = 0;
    m_lostTrafficHours = 0;
}

void HistoryRecorder::Prune(qint64 now)
{
    if (!open(false) || !startPrune(now)) {
        m_reopen = true;
        return;
    }
    // stepPrune() clears m_pruning after the last step, which ends the loop.
    while (m_pruning)
        if (!stepPrune()) {
            m_reopen = true;
            return;
        }
    m_lastPrune = now;
}

HistoryRange HistoryRecorder::Read(qint64 from, qint64 to)
{
    // Without a file the caller still gets the bounds it asked for, with no rows in them.
    if (!open(false)) {
        HistoryRange range;
        range.from = from;
        range.to = to;
        return range;
    }
    return m_db.Read(from, to);
}

void HistoryRecorder::Visit(qint64 from, qint64 to, RangeVisitor &visitor)
{
    if (open(false))
        m_db.Visit(from, to, visitor);
}

QVector<HistoryEvent> HistoryRecorder::ReadEvents(qint64 from, qint64 to, const QList<EventKind> &kinds, int limit)
{
    return open(false) ? m_db.ReadEvents(from, to, kinds, limit) : QVector<HistoryEvent>();
}
