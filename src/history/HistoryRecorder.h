#pragma once

#include "HistoryDatabase.h"
#include "HistoryReads.h"
#include "linedata/LineSampler.h"

#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>
#include <map>

// Stores the line sampler's intervals (each resync also an event of the timeline), the timeline's
// events and the traffic hours in History.sqlite. A file that cannot be written pauses the
// recording: samples and events wait in bounded queues and are written when a write succeeds
// again. The event log hears of a broken file, a pause and its end through the report callback,
// one line each.
class HistoryRecorder final : public QObject, public HistoryReads {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryRecorder)
public:
    using Report = std::function<void(const QString &line)>;

    static constexpr int DefaultKeepDays = 400;
    // Samples kept while the file cannot be written: a day at the default period. As many events
    // are kept beside them.
    static constexpr int DefaultQueueLimit = 24 * 60;
    // Writes tried when the recorder goes, before what is still queued is given up (and told).
    static constexpr int FinalWriteTries = 3;
    // Traffic is written at most this often, or with the next sample or event.
    static constexpr int TrafficWriteMs = 60 * 1000;
    // Traffic hours are kept at least this long, whatever KeepDays says: a year of months to sum up.
    static constexpr int TrafficKeepDays = 400;
    // A prune deletes this many samples per transaction at most; after more than one such
    // step the WAL journal is emptied into the file.
    static constexpr int PruneStepSamples = 5000;

    // Opens (or creates) the file at once; a file that is not a database or fails PRAGMA
    // quick_check is renamed to <path>.broken-YYYYMMDD-HHMMSS and a fresh one started.
    HistoryRecorder(const QString &path, Report report, QObject *parent = nullptr);
    ~HistoryRecorder() override;

    QString Path() const { return m_path; }
    void SetKeepDays(int days); // samples older are deleted once a day
    void SetQueueLimit(int samples);

    // The newest sample of the file, for the sampler to find a resync while the program was not
    // running; none in a new or unreadable file.
    std::optional<LineSample> LastSample();
    // Stores an interval of the sampler and its resync; emits SampleStored once written. Times in
    // the file only grow: while the clock is behind the newest sample, each sample goes one
    // second after the one before, and a clock_changed event says so once. A sample more than
    // KeepDays after the newest is a clock jump: a clock_changed event, and no prune then.
    void Store(const LineInterval &interval);
    // Stores an event of the timeline (UTC seconds, in any order); emits EventStored once written.
    void RecordEvent(EventKind kind, const QString &text, qint64 time);
    // Adds bytes to the hour of time (UTC seconds); written within TrafficWriteMs, and when the
    // recorder goes.
    void RecordTraffic(qint64 time, quint64 in, quint64 out);
    // Samples older than KeepDays before now (UTC seconds) and before the newest sample go; Store
    // does it once a day, after the samples are written, a step per turn of the event loop. While
    // a clock change lies within the stored samples, one prune takes at most a day's worth: a
    // clock set wrong and then right again costs a day, not the file. In steps of
    // PruneStepSamples, each a transaction; Prune takes them all at once.
    void Prune(qint64 now);

    // What the file holds from..to (UTC seconds, both included): all at once, or handed to
    // visitor one row at a time (HistoryDatabase::Visit).
    HistoryRange Read(qint64 from, qint64 to);
    void Visit(qint64 from, qint64 to, RangeVisitor &visitor) override;
    // The events from..to, newest first (HistoryDatabase::ReadEvents).
    QVector<HistoryEvent> ReadEvents(qint64 from, qint64 to, const QList<EventKind> &kinds = {},
                                     int limit = HistoryDatabase::DefaultEventLimit) override;
    // The traffic hours from..to, those not yet written included, in time order.
    QVector<TrafficHour> ReadTraffic(qint64 from, qint64 to);

    bool IsPaused() const { return m_paused; }
    int QueuedSamples() const { return int(m_queue.size()); }
    int QueuedEvents() const { return int(m_events.size()); }
    int QueuedTrafficHours() const { return int(m_traffic.size()); }

signals:
    void SampleStored(const SampleRow &row);
    void EventStored(const HistoryEvent &event);
    void TrafficStored();

private:
    bool open(bool check);
    void queueEvent(const HistoryEvent &event);
    bool pending() const; // anything queued
    bool write();         // the queues in one transaction
    void flush();
    void reportResumed(int written);
    void pause(const QString &line);
    void pauseOnError(); // the database's last failure: a lock another program holds, or another
    void keepTimeOrder(LineInterval &interval);
    struct PruneRun {
        qint64 before = 0, trafficBefore = 0;
        int steps = 0; // taken so far
    };
    bool startPrune(qint64 now); // m_pruning; false when the file cannot tell what to keep
    bool stepPrune();            // the next step of m_pruning, which ends with the last
    void continuePrune();
    bool pruneStep(qint64 before, qint64 trafficBefore, bool &more);

    const QString m_path;
    const Report m_report;
    HistoryDatabase m_db;
    bool m_disabled = false; // the file belongs to a newer program
    bool m_paused = false;
    bool m_reopen = false;  // the last write failed: the connection is made anew before the next
    bool m_checked = false; // the file passed PRAGMA quick_check in this run
    int m_keepDays = DefaultKeepDays;
    int m_queueLimit = DefaultQueueLimit;
    std::deque<LineInterval> m_queue;
    std::deque<HistoryEvent> m_events;       // waiting to be written, in the order told
    std::map<qint64, TrafficHour> m_traffic; // by hour, waiting to be written
    QTimer m_trafficTimer;
    int m_lostTrafficHours = 0;
    int m_lost = 0;       // samples dropped from the full queue during this pause
    int m_lostEvents = 0; // the same of events
    qint64 m_lastPrune = 0;
    std::optional<qint64> m_newest;    // the newest sample time stored or queued
    bool m_newestRead = false;         // m_newest holds the file's too
    bool m_clockBehind = false;        // samples go after the newest stored one
    bool m_skipPrune = false;          // the clock jumped ahead with the samples queued
    std::optional<PruneRun> m_pruning; // under way
};
