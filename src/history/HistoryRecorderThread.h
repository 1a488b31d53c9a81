#pragma once

#include "HistoryRecorder.h"

#include <QThread>
#include <memory>

// A HistoryRecorder on a thread of its own, with the one connection to the file: the start-up
// check, the writes, the prune and the reads never hold up the thread that made this. Writes
// are queued in the order given and written as the recorder writes them; reads come back to the
// asking thread. What is queued when this goes is written first.
class HistoryRecorderThread final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryRecorderThread)
public:
    // Opens the file on the thread; Opened tells what it holds. report is called on this
    // object's thread.
    HistoryRecorderThread(const QString &path, HistoryRecorder::Report report, QObject *parent = nullptr);
    ~HistoryRecorderThread() override;

    QString Path() const { return m_path; }
    void SetKeepDays(int days);
    void SetQueueLimit(int samples);
    void Store(const LineInterval &interval);
    void RecordEvent(EventKind kind, const QString &text, qint64 time);
    void RecordTraffic(qint64 time, quint64 in, quint64 out);
    void Prune(qint64 now);

    // HistoryAsk: work with the recorder on its thread, then done on context's thread.
    void Ask(QObject *context, std::function<void(HistoryReads &)> work, std::function<void()> done);
    // Runs work with the recorder on its thread and waits for it: for short reads only, and
    // for callers that have to have the answer at once. On the thread itself it runs at once.
    void Wait(const std::function<void(HistoryRecorder &)> &work);

signals:
    // The file is open (or could not be): its newest sample and the time of its newest resync.
    void Opened(const std::optional<LineSample> &last, const std::optional<qint64> &lastResync);
    void SampleStored(const SampleRow &row);
    void EventStored(const HistoryEvent &event);
    void TrafficStored();

private:
    void post(std::function<void()> work);
    void start(const HistoryRecorder::Report &report);

    const QString m_path;
    QThread m_thread;
    QObject *m_worker = nullptr;                 // lives on m_thread: the queue's receiver
    std::unique_ptr<HistoryRecorder> m_recorder; // made, used and ended on m_thread only
};
