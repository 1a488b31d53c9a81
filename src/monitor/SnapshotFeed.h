#pragma once

#include "linedata/LineSample.h"
#include "record/SnapshotKeeper.h"
#include "record/SnapshotTiming.h"

#include <QObject>
#include <functional>

// The controller's per-tone snapshots: when one is due, and each written to the history file on
// the snapshots' thread with those older than KeepDays pruned.
class SnapshotFeed final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SnapshotFeed)
public:
    using Report = std::function<void(const QString &line)>;

    explicit SnapshotFeed(Report report) : m_report(std::move(report)) {}

    SnapshotTiming &Timing() { return m_timing; }
    // reading as a snapshot of reason at now, with the rates and margins of sample (those of
    // showtime); written to path, the snapshots older than keepDays before now deleted.
    void Take(ToneSnapshot::Reason reason, const ToneReading &reading, const LineSample &sample, qint64 now,
              const QString &path, int keepDays);
    void Read(const QString &path, SnapshotKeeper::Work work, SnapshotKeeper::Done done)
    {
        m_keeper.Read(path, std::move(work), std::move(done));
    }
    void Write(const QString &path, SnapshotKeeper::Work work, SnapshotKeeper::Done done)
    {
        m_keeper.Write(path, std::move(work), std::move(done));
    }

signals:
    void Stored(qint64 time);

private:
    const Report m_report;
    SnapshotTiming m_timing;
    SnapshotKeeper m_keeper;
};
