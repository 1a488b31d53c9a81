#pragma once

#include "HistoryDatabase.h"

#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>
#include <map>

// Stores the line samples and the timeline's events the controller hands over in History.sqlite
// and finds the resyncs between the samples (each also an event). A file that cannot be written
// pauses the recording: samples and events wait in bounded queues and are written when a write
// succeeds again. The event log hears of a broken
// file, a pause and its end through the report callback, one line each.
class HistoryRecorder final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryRecorder)
public:
    using Report = std::function<void(const QString &line)>;

    static constexpr int DefaultSampleSeconds = 60, MinSampleSeconds = 10, MaxSampleSeconds = 3600;
    static constexpr int DefaultKeepDays = 400;
    // Samples kept while the file cannot be written: a day at the default period. As many events
    // are kept beside them.
    static constexpr int DefaultQueueLimit = 24 * 60;
    // Traffic is written at most this often, or with the next sample or event.
    static constexpr int TrafficWriteMs = 60 * 1000;
    // Traffic hours are kept at least this long, whatever KeepDays says: a year of months to sum up.
    static constexpr int TrafficKeepDays = 400;

    // Opens (or creates) the file at once; a file that is not a database or fails PRAGMA
    // quick_check is renamed to <path>.broken-YYYYMMDD-HHMMSS and a fresh one started.
    HistoryRecorder(const QString &path, Report report, QObject *parent = nullptr);
    ~HistoryRecorder() override;

    QString Path() const { return m_path; }
    void SetSampleSeconds(int seconds); // the controller's period, 10..3600: a sample later than
                                        // 2.5 periods after the one before follows a gap
    void SetKeepDays(int days);         // samples older are deleted once a day
    void SetQueueLimit(int samples);

    // The controller stopped sampling (logged out, modem unreachable): the next sample ends no
    // interval.
    void MarkGap();
    // Stores a sample (UTC seconds, later than the one before; an earlier one, after the clock
    // was set back, is dropped). Emits SampleStored for each sample written, then ResyncFound when
    // the line trained again since the sample before (also while the file is paused: the alarms
    // count it at once; the page finds it in the file once written).
    void Record(const LineSample &sample);
    // Stores an event of the timeline (UTC seconds, in any order); emits EventStored once written.
    void RecordEvent(EventKind kind, const QString &text, qint64 time);
    // Adds bytes to the hour of time (UTC seconds); written within TrafficWriteMs, and when the
    // recorder goes.
    void RecordTraffic(qint64 time, quint64 in, quint64 out);
    // Samples older than KeepDays before now (UTC seconds) go; Record does it once a day.
    void Prune(qint64 now);

    // What the file holds from..to (UTC seconds, both included): all at once, or handed to
    // visitor one row at a time (HistoryDatabase::Visit).
    HistoryRange Read(qint64 from, qint64 to);
    void Visit(qint64 from, qint64 to, RangeVisitor &visitor);
    // The events from..to, newest first (HistoryDatabase::ReadEvents).
    QVector<HistoryEvent> ReadEvents(qint64 from, qint64 to, const QList<EventKind> &kinds = {},
                                     int limit = HistoryDatabase::DefaultEventLimit);
    // The traffic hours from..to, those not yet written included, in time order.
    QVector<TrafficHour> ReadTraffic(qint64 from, qint64 to);

    bool IsPaused() const { return m_paused; }
    int QueuedSamples() const { return int(m_queue.size()); }
    int QueuedEvents() const { return int(m_events.size()); }
    int QueuedTrafficHours() const { return int(m_traffic.size()); }

signals:
    void SampleStored(const SampleRow &row);
    void ResyncFound(const ResyncEvent &event);
    void EventStored(const HistoryEvent &event);
    void TrafficStored();

private:
    struct Pending {
        SampleRow row;
        std::optional<ResyncEvent> resync;
    };

    bool open(bool check);
    void queueEvent(const HistoryEvent &event);
    bool write(std::optional<qint64> pruneBefore); // the queues in one transaction
    void flush();
    void reportResumed(int written);
    void pause(const QString &line);

    const QString m_path;
    const Report m_report;
    HistoryDatabase m_db;
    bool m_disabled = false; // the file belongs to a newer program
    bool m_paused = false;
    bool m_reopen = false;  // the last write failed: the connection is made anew before the next
    bool m_checked = false; // the file passed PRAGMA quick_check in this run
    int m_sampleSeconds = DefaultSampleSeconds;
    int m_keepDays = DefaultKeepDays;
    int m_queueLimit = DefaultQueueLimit;
    std::deque<Pending> m_queue;
    std::deque<HistoryEvent> m_events;       // waiting to be written, in the order told
    std::map<qint64, TrafficHour> m_traffic; // by hour, waiting to be written
    QTimer m_trafficTimer;
    int m_lostTrafficHours = 0;
    int m_lost = 0;                       // samples dropped from the full queue during this pause
    int m_lostEvents = 0;                 // the same of events
    std::optional<LineSample> m_previous; // the sample before the next, stored or queued
    std::optional<qint64> m_lastTime;     // of the last sample recorded in this run
    bool m_gap = true;                    // the next sample follows a gap
    qint64 m_lastPrune = 0;
};
