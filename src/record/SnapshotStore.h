#pragma once

#include "ToneSnapshot.h"
#include "platform/SqliteConnection.h"

#include <QString>
#include <QVector>
#include <functional>
#include <optional>

// The per-tone snapshots in a table of their own in History.sqlite, beside the samples: made when
// first written (a file of an older program keeps working), read in time order. One connection
// under a name of its own; used on one thread. Every statement binds its data.
class SnapshotStore final {
    Q_DISABLE_COPY_MOVE(SnapshotStore)
public:
    // Its writes are short and off the window's thread: a lock the recorder holds is waited for.
    static constexpr int BusyTimeoutMs = 2000;
    // The most heads one read returns (the newest): over a year of hourly snapshots.
    static constexpr int MaxHeads = 20000;

    SnapshotStore();
    ~SnapshotStore();

    // Opens the file, creating it and the table if need be (WAL journal).
    bool OpenForWriting(const QString &path);
    // Opens an existing file to read only; a file without the table reads as holding none.
    bool OpenForReading(const QString &path);
    void Close();
    QString ErrorText() const { return m_error; }

    // One snapshot a second: a second one of the same time takes its place.
    bool Insert(const ToneSnapshot &snapshot);
    bool DeleteBefore(qint64 time);
    // The snapshot of time becomes the one marked as the best line, no other stays marked; time
    // none: no snapshot is marked.
    bool Mark(std::optional<qint64> time);

    // The time of the newest snapshot; none in a table without one.
    std::optional<qint64> Newest();
    // The snapshots from..to (UTC seconds, both included) without their tones, in time order.
    QVector<SnapshotHead> Heads(qint64 from, qint64 to);
    // The newest snapshot taken at time or before; none when there is none or it is damaged.
    std::optional<ToneSnapshot> At(qint64 time);
    // Each snapshot from..to in time order, one at a time; damaged rows are passed over.
    void Visit(qint64 from, qint64 to, const std::function<void(const ToneSnapshot &)> &each);

private:
    bool exec(const QString &sql);
    bool fail(const QString &what);

    SqliteConnection m_connection{"snapshots"};
    QString m_error;
    bool m_hasTable = false;
};
