#pragma once

#include "linedata/HistoryEvent.h"
#include "linedata/HistoryRows.h"
#include "linedata/TrafficHour.h"
#include "platform/SqliteConnection.h"

#include <QSqlQuery>
#include <QString>
#include <memory>

// One connection to the line history file (History.sqlite) under a Qt Sql connection name of its
// own, removed when the object goes: recorders and readers may live side by side in a process.
// Every statement binds its data; only constants of this file are SQL text.
class HistoryDatabase final {
    Q_DISABLE_COPY_MOVE(HistoryDatabase)
public:
    // The schema this program writes, kept in PRAGMA user_version; migrations only go forward.
    static constexpr int SchemaVersion = 3;
    // How long a statement waits for a lock another connection holds (the recorder's thread
    // waits, never the window).
    static constexpr int BusyTimeoutMs = 1000;
    // The longest event text stored and read back: a file's text longer than that is cut.
    static constexpr int MaxEventTextChars = 1000;
    // The most events one read returns.
    static constexpr int DefaultEventLimit = 10000;
    // Stored times beyond ±LatestTime (9999-12-31 23:59:59 UTC) are damage: no read returns them,
    // so that no time arithmetic on what was read can overflow.
    static constexpr qint64 LatestTime = 253402300799;

    enum class Opened {
        Ok,
        Broken, // not a database, or it fails PRAGMA quick_check
        Failed, // cannot be opened or written (folder, disk, lock): ErrorText() says why
        Newer,  // written by a newer program: left as it is
    };

    HistoryDatabase();
    ~HistoryDatabase();

    // Opens the file for recording, creating it if need be: WAL journal, synchronous=NORMAL, the
    // schema brought up to date. check runs PRAGMA quick_check first (at the program's start).
    Opened OpenForWriting(const QString &path, bool check);
    // Opens an existing file to read only: nothing is created, migrated or written.
    bool OpenForReading(const QString &path, int busyTimeoutMs = 1000);
    void Close();
    bool IsOpen() const { return m_connection.Db().isOpen(); }
    QString ErrorText() const { return m_error; }
    // The last failure was a lock another connection held.
    bool Locked() const;

    // The newest stored sample.
    std::optional<LineSample> LastSample();
    // The first and last stored sample's time.
    std::optional<std::pair<qint64, qint64>> TimeSpan();
    // Whether an event of kind at time or later is stored; empty when the file cannot tell.
    std::optional<bool> HasEventSince(EventKind kind, qint64 time);

    bool Begin();
    bool InsertSample(const LineSample &sample, bool afterGap);
    bool InsertResync(const ResyncEvent &event);
    bool InsertEvent(const HistoryEvent &event); // the text cut to MaxEventTextChars
    bool DeleteBefore(qint64 time);              // samples, resyncs and events older than time
    // Where a prune of what is older than before stops to take at most rows samples: the time of
    // the sample after them, or empty when fewer are older than before.
    std::optional<qint64> PruneStop(qint64 before, int rows);
    // The file's pages mapped rather than copied in, for a read through all of it (they count as
    // the process's memory meanwhile).
    void MapForLongRead();
    // Copies the WAL journal into the file and empties it (what readers still need stays).
    void Checkpoint();
    bool AddTraffic(const TrafficHour &hour); // added to what the hour holds
    bool DeleteTrafficBefore(qint64 time);
    bool Commit();
    void Rollback();

    // Samples and resyncs from..to (UTC seconds, both included); the deltas of the first sample
    // come from the sample stored before from.
    HistoryRange Read(qint64 from, qint64 to);
    // The same handed to visitor one row at a time, in time order (RangeVisitor). The read holds
    // a snapshot of the file until it returns: a visitor does its work quickly.
    void Visit(qint64 from, qint64 to, RangeVisitor &visitor);
    // The events from..to (UTC seconds, both included), newest first, at most limit of them; only
    // those of kinds unless it is empty. Entries of a kind this program does not know are left out.
    QVector<HistoryEvent> ReadEvents(qint64 from, qint64 to, const QList<EventKind> &kinds = {},
                                     int limit = DefaultEventLimit);
    // The stored hours from..to (UTC seconds, both included), in time order.
    QVector<TrafficHour> ReadTraffic(qint64 from, qint64 to);

private:
    bool exec(QSqlQuery &query);
    bool exec(const QString &sql, QVariant *firstValue = nullptr);
    bool fail(const QSqlError &error);
    bool migrate(int fromVersion);
    bool prepare(QSqlQuery &query, const QString &sql);
    bool prepareAll();
    bool addIndexes();

    SqliteConnection m_connection{"history"};
    QString m_error;
    int m_errorCode = 0; // SQLite's primary result code of the last failure
    int m_version = 0;   // the open file's schema
    std::unique_ptr<QSqlQuery> m_insertSample, m_insertResync, m_insertEvent, m_deleteSamples, m_deleteResyncs,
        m_deleteEvents, m_countSamples, m_readSamples, m_readBefore, m_readResyncs, m_addTraffic, m_deleteTraffic,
        m_pruneStop;
};
