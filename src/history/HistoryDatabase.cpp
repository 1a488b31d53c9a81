/*
 * Stores line samples, resyncs, events and hourly traffic in one SQLite file and reads them back
 * by time range. One connection carries a set of prepared statements: opening for writing checks
 * the file, brings its schema up to date and prepares them all, while opening for reading changes
 * nothing and prepares only the range reads. Samples keep cumulative counters, so a visit walks
 * consecutive rows, computes the deltas and merges the resyncs in by time; reading a whole range
 * is that same visit with a collector behind it. A failed statement goes through one function that
 * keeps its code and text for the caller. The statements must be gone before their connection
 * closes.
 */
#include "HistoryDatabase.h"

#include "SampleCoding.h"
#include "linedata/LineIntervals.h"

#include <QFile>
#include <QSqlError>
#include <QStringList>
#include <QUrl>
#include <limits>

namespace {

// SQLite's primary result codes that say the file itself is bad.
constexpr int SqliteBusy = 5, SqliteLocked = 6, SqliteCorrupt = 11, SqliteNotADatabase = 26;

// The columns of a sample row as read and written, by index.
enum SampleColumn { Time, AfterGap, Figures, SampleColumnCount };

// The order is that of SampleColumn: reading takes the values by that index and the insert binds
// them by it, so the two change together.
const QString sampleColumnList = QStringLiteral("time, after_gap, figures");

// Nine columns, read in resyncOf and bound in InsertResync purely by position. A column added or
// moved here has to move in both, and the count of placeholders in prepareAll has to follow.
const QString resyncColumnList = QStringLiteral(
    "time, old_ds_rate_kbps, old_us_rate_kbps, new_ds_rate_kbps, new_us_rate_kbps, ds_margin_before_tenths, "
    "us_margin_before_tenths, ds_margin_after_tenths, us_margin_after_tenths");

// The statements that make schema version n + 1 from version n. Only ever add a version: a file
// keeps its data across them. The time is the rowid; the figures (SampleCoding.h) hold the
// counters cumulative, the deltas are computed on reading from consecutive rows, so a sample
// costs about 80 bytes of file.
QStringList migration(int fromVersion)
{
    // Version 0 is what SQLite reports for a file whose user_version was never set, a new empty
    // one included.
    if (fromVersion == 0)
        return {QStringLiteral("CREATE TABLE samples (time INTEGER PRIMARY KEY, after_gap INTEGER NOT NULL, "
                               "figures BLOB NOT NULL)"),
                QStringLiteral("CREATE TABLE resyncs (time INTEGER PRIMARY KEY, old_ds_rate_kbps INTEGER, "
                               "old_us_rate_kbps INTEGER, new_ds_rate_kbps INTEGER, new_us_rate_kbps INTEGER, "
                               "ds_margin_before_tenths INTEGER, us_margin_before_tenths INTEGER, "
                               "ds_margin_after_tenths INTEGER, us_margin_after_tenths INTEGER)")};
    // Events have an id of their own because several may fall in the same second; with the time as
    // the key the second one would be refused. The id also orders them within that second.
    if (fromVersion == 1)
        return {QStringLiteral("CREATE TABLE events (id INTEGER PRIMARY KEY, time INTEGER NOT NULL, "
                               "kind TEXT NOT NULL, text TEXT NOT NULL)"),
                QStringLiteral("CREATE INDEX events_by_time ON events (time)")};
    // The hour is the key, which is what lets the insert in m_addTraffic run into an existing row
    // and add to it.
    if (fromVersion == 2)
        return {QStringLiteral("CREATE TABLE traffic (hour INTEGER PRIMARY KEY, in_bytes INTEGER NOT NULL, "
                               "out_bytes INTEGER NOT NULL)")};
    return {};
}

// Indexes any file of this program may gain at any time: a file without them reads the same,
// a program that knows nothing of them keeps them up to date.
const QStringList indexes{// The newest event of a kind (the last resync, a clock change within the samples).
                          QStringLiteral("CREATE INDEX IF NOT EXISTS events_by_kind ON events (kind, time)")};

// An empty optional becomes a null QVariant and so NULL in the table; optionalInt turns it back. A
// measured 0 stays 0 and is not confused with a missing figure.
template <typename T> QVariant bound(const std::optional<T> &value)
{
    return value ? QVariant(static_cast<qint64>(*value)) : QVariant();
}

std::optional<int> optionalInt(const QVariant &value)
{
    // toInt gives 0 for NULL, so the test has to come first.
    return value.isNull() ? std::nullopt : std::optional<int>(value.toInt());
}

// Fills sample from the current row of a query that selects sampleColumnList.
void readSample(const QSqlQuery &query, LineSample &sample)
{
    // The after_gap flag is not part of LineSample: Visit reads it from the same row itself.
    sample.time = query.value(Time).toLongLong();
    const QByteArray figures = query.value(Figures).toByteArray();
    DecodeSampleFigures(figures.constData(), figures.size(), sample);
}

// The current row of a query that selects resyncColumnList.
ResyncEvent resyncOf(const QSqlQuery &query)
{
    ResyncEvent event;
    int column = 0;
    event.time = query.value(column++).toLongLong();
    // The pointers stand in the order of resyncColumnList after the time; column counts along with
    // them.
    for (std::optional<int> *value : {&event.oldDsRateKbps, &event.oldUsRateKbps, &event.newDsRateKbps,
                                      &event.newUsRateKbps, &event.dsMarginBeforeTenths, &event.usMarginBeforeTenths,
                                      &event.dsMarginAfterTenths, &event.usMarginAfterTenths})
        *value = optionalInt(query.value(column++));
    return event;
}

// Keeps what a visit hands out.
class RangeCollector final : public RangeVisitor {
public:
    // Holds a reference only: the range must outlive the collector.
    explicit RangeCollector(HistoryRange &range) : m_range(range) {}
    void Sample(const SampleRow &row) override { m_range.samples.append(row); }
    void Resync(const ResyncEvent &event) override { m_range.resyncs.append(event); }

private:
    HistoryRange &m_range;
};

// from..to within the times a read returns.
std::pair<qint64, qint64> readable(qint64 from, qint64 to)
{
    // Callers may pass the extremes of qint64 for an open end, as the CSV command does: the
    // smallest value becomes -LatestTime, the largest LatestTime. A reversed range can stay
    // reversed, so the callers still test from > to.
    constexpr qint64 latest = HistoryDatabase::LatestTime;
    return {std::clamp(from, -latest, latest), std::clamp(to, -latest, latest)};
}

} // namespace

HistoryDatabase::HistoryDatabase() = default;

HistoryDatabase::~HistoryDatabase()
{
    Close();
}

void HistoryDatabase::Close()
{
    // A statement still alive would keep SQLite from closing the connection properly, hence this
    // order. Resetting an empty pointer does nothing, so this also serves an object that was never
    // opened, or opened to read only. The error text and code are left alone: callers read them
    // after a failed opening.
    for (auto *query : {&m_insertSample, &m_insertResync, &m_insertEvent, &m_deleteSamples, &m_deleteResyncs,
                        &m_deleteEvents, &m_countSamples, &m_readSamples, &m_readBefore, &m_readResyncs, &m_addTraffic,
                        &m_deleteTraffic, &m_pruneStop})
        query->reset();
    m_version = 0;
    m_connection.Close();
}

// Speaks of the last failure recorded. A later success does not clear the code, so ask directly
// after the call that failed.
bool HistoryDatabase::Locked() const
{
    return m_errorCode == SqliteBusy || m_errorCode == SqliteLocked;
}

bool HistoryDatabase::fail(const QSqlError &error)
{
    // The low byte of an extended result code is its primary code: 261 (busy while recovering a
    // WAL) & 0xff = 5, which Locked knows. An error without a number gives 0, which matches none
    // of the codes named above.
    m_errorCode = error.nativeErrorCode().toInt() & 0xff;
    // Errors made in this program or by Qt carry no database text; the general text stands in for
    // it.
    m_error = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    // The constant result lets callers write "attempt || fail(error)" and return the whole.
    return false;
}

bool HistoryDatabase::exec(QSqlQuery &query)
{
    return query.exec() || fail(query.lastError());
}

bool HistoryDatabase::exec(const QString &sql, QVariant *firstValue)
{
    QSqlQuery query(m_connection.Db());
    if (!query.exec(sql))
        return fail(query.lastError());
    // With firstValue a statement that yields no row counts as failed too, even where SQLite
    // reports no error; without it any rows are ignored.
    if (firstValue) {
        if (!query.next())
            return fail(query.lastError().isValid() ? query.lastError() : QSqlError(QStringLiteral("no result")));
        *firstValue = query.value(0);
    }
    return true;
}

bool HistoryDatabase::prepare(QSqlQuery &query, const QString &sql)
{
    // Has to be set before the query runs. Otherwise Qt would keep each row it has passed for
    // going back, and a long read would pile up in memory.
    query.setForwardOnly(true);
    return query.prepare(sql) || fail(query.lastError());
}

bool HistoryDatabase::prepareAll()
{
    const QString &columns = sampleColumnList;
    const auto make = [this](std::unique_ptr<QSqlQuery> &query, const QString &sql) {
        query = std::make_unique<QSqlQuery>(m_connection.Db());
        return prepare(*query, sql);
    };
    // placeholders(3) gives "?,?,?".
    const auto placeholders = [](int count) {
        QStringList marks;
        for (int n = 0; n < count; ++n)
            marks << QStringLiteral("?");
        return marks.join(QLatin1Char(','));
    };
    // Both ends are inclusive here, while readBefore takes strictly less: the sample at the start
    // of a range is never also its own predecessor.
    const QString readSamples = QStringLiteral("SELECT %1 FROM samples WHERE time >= ? AND time <= ? ORDER BY time");
    const QString readBefore = QStringLiteral("SELECT %1 FROM samples WHERE time < ? ORDER BY time DESC LIMIT 1");
    const QString readResyncs = QStringLiteral("SELECT %1 FROM resyncs WHERE time >= ? AND time <= ? ORDER BY time");
    if (!make(m_countSamples, QStringLiteral("SELECT COUNT(*) FROM samples WHERE time >= ? AND time <= ?")) ||
        !make(m_readSamples, readSamples.arg(columns)) || !make(m_readBefore, readBefore.arg(columns)) ||
        !make(m_readResyncs, readResyncs.arg(resyncColumnList)))
        return false;
    // A file opened to read only is not migrated and may lack the events or traffic table; SQLite
    // refuses to prepare a statement on a missing table, so the file would not open at all. The
    // writing statements stay null in this case: inserting, deleting, PruneStop and AddTraffic
    // need OpenForWriting first.
    if (m_connection.Db().connectOptions().contains(QLatin1String("QSQLITE_OPEN_READONLY")))
        return true;
    // OR IGNORE makes a second row for a stored time a success that changes nothing: the first one
    // stays. Traffic adds up instead: an hour holding 100 bytes that is given 50 more holds 150.
    return make(m_insertSample, QStringLiteral("INSERT OR IGNORE INTO samples (%1) VALUES (%2)")
                                    .arg(columns, placeholders(SampleColumnCount))) &&
           make(m_insertResync, QStringLiteral("INSERT OR IGNORE INTO resyncs (%1) VALUES (%2)")
                                    .arg(resyncColumnList, placeholders(9))) &&
           make(m_insertEvent, QStringLiteral("INSERT INTO events (time, kind, text) VALUES (?, ?, ?)")) &&
           make(m_deleteSamples, QStringLiteral("DELETE FROM samples WHERE time < ?")) &&
           make(m_deleteResyncs, QStringLiteral("DELETE FROM resyncs WHERE time < ?")) &&
           make(m_deleteEvents, QStringLiteral("DELETE FROM events WHERE time < ?")) &&
           make(m_addTraffic,
                QStringLiteral("INSERT INTO traffic (hour, in_bytes, out_bytes) VALUES (?, ?, ?) "
                               "ON CONFLICT (hour) DO UPDATE SET in_bytes = in_bytes + excluded.in_bytes, "
                               "out_bytes = out_bytes + excluded.out_bytes")) &&
           make(m_deleteTraffic, QStringLiteral("DELETE FROM traffic WHERE hour < ?")) &&
           make(m_pruneStop, QStringLiteral("SELECT time FROM samples WHERE time < ? ORDER BY time LIMIT 1 OFFSET ?"));
}

HistoryDatabase::Opened HistoryDatabase::OpenForWriting(const QString &path, bool check)
{
    m_error.clear();
    m_errorCode = 0;
    // The file holds addresses and events: the user's alone. SQLite gives its journal the same mode.
    if (!QFile::exists(path))
        QFile(path).open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Close(); // its queries first
    m_connection.Add(path, QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    // SQLite reads little of the file at this point. That it is no database usually shows only at
    // the first statement, which is why the failures below are sorted into Broken and Failed and
    // this one is not.
    if (!m_connection.Db().open()) {
        fail(m_connection.Db().lastError());
        Close();
        return Opened::Failed;
    }
    // The code is judged first, then the connection closed; Close keeps the text for the caller.
    const auto failed = [this] {
        const bool broken = m_errorCode == SqliteNotADatabase || m_errorCode == SqliteCorrupt;
        Close();
        return broken ? Opened::Broken : Opened::Failed;
    };
    if (check) {
        QVariant result;
        if (!exec(QStringLiteral("PRAGMA quick_check"), &result))
            return failed();
        // quick_check succeeds as a statement even on a damaged file and reports the damage as its
        // result, so there is no error code to judge here: the first finding becomes the error
        // text.
        if (result.toString() != QLatin1String("ok")) {
            m_error = result.toString();
            Close();
            return Opened::Broken;
        }
    }
    QVariant version, mode;
    if (!exec(QStringLiteral("PRAGMA user_version"), &version))
        return failed();
    // Must come before journal_mode and the migration, which change the file: one written by a
    // newer program is left as it is.
    if (version.toInt() > SchemaVersion) {
        Close();
        return Opened::Newer;
    }
    // WAL lets other processes read while this one writes. With synchronous=NORMAL a commit does
    // not wait for the disk each time: a power cut may lose the latest commits but leaves the
    // database consistent.
    if (!exec(QStringLiteral("PRAGMA journal_mode=WAL"), &mode) || !exec(QStringLiteral("PRAGMA synchronous=NORMAL")))
        return failed();
    if (mode.toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
        m_error = QStringLiteral("journal_mode %1").arg(mode.toString());
        Close();
        return Opened::Failed;
    }
    if (!migrate(version.toInt()) || !addIndexes())
        return failed();
    m_version = SchemaVersion;
    if (!prepareAll())
        return failed();
    return Opened::Ok;
}

bool HistoryDatabase::migrate(int fromVersion)
{
    // Each version is one transaction that also holds the new user_version. A file at 1 gets its
    // events table and the number 2 together or not at all, so an interrupted migration resumes at
    // the next opening from the last complete version.
    for (int version = fromVersion; version < SchemaVersion; ++version) {
        if (!Begin())
            return false;
        for (const QString &statement : migration(version))
            if (!exec(statement)) {
                Rollback();
                return false;
            }
        // A constant of this program, not data: PRAGMA takes no bound value.
        if (!exec(QStringLiteral("PRAGMA user_version = %1").arg(version + 1)) || !Commit()) {
            // A commit refused because the file is busy leaves the transaction open, so it has to
            // be ended here as well.
            Rollback();
            return false;
        }
    }
    return true;
}

// Runs at each opening for writing, after the migration because the events table must exist. The
// indexes have no version number, so an older program does not take the file for a newer one.
bool HistoryDatabase::addIndexes()
{
    for (const QString &statement : indexes)
        if (!exec(statement))
            return false;
    return true;
}

bool HistoryDatabase::OpenForReading(const QString &path, int busyTimeoutMs)
{
    m_error.clear();
    // No WAL file: no monitor has the file open, and everything is in the file itself. SQLite would
    // make the WAL and its index to read; immutable reads the file alone. Should a monitor start
    // meanwhile, it writes into a WAL of its own and leaves the file as it is until a checkpoint.
    Close(); // its queries first
    // The path is percent-encoded because in a URI a '?' or '#' in a file name would end it. The
    // immutable case needs no busy timeout: SQLite takes no locks on such a file.
    if (QFile::exists(path + QStringLiteral("-wal")))
        m_connection.Add(path, QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    else
        m_connection.Add(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?immutable=1"),
                         QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    // A newer schema is accepted as long as the statements can be prepared. Version 0 is refused,
    // as such a file need not have a single table of this program. On each failure the connection
    // is closed, with the reason left in m_error.
    QVariant version;
    if (!m_connection.Db().open()) {
        fail(m_connection.Db().lastError());
    } else if (exec(QStringLiteral("PRAGMA user_version"), &version)) {
        m_version = version.toInt();
        if (m_version < 1)
            m_error = QStringLiteral("no line history in it");
        else if (prepareAll())
            return true;
    }
    Close();
    return false;
}

// The newest sample no later than LatestTime; rows beyond the readable times are passed over.
// Empty both when there is none and when the read failed.
std::optional<LineSample> HistoryDatabase::LastSample()
{
    QSqlQuery query(m_connection.Db());
    if (!prepare(query, QStringLiteral("SELECT %1 FROM samples WHERE time BETWEEN ? AND ? ORDER BY time DESC LIMIT 1")
                            .arg(sampleColumnList)))
        return std::nullopt;
    query.bindValue(0, -LatestTime);
    query.bindValue(1, LatestTime);
    if (!exec(query) || !query.next())
        return std::nullopt;
    LineSample sample;
    readSample(query, sample);
    return sample;
}

// VisitStored cuts an open-ended range down to this span; without that its weekly steps would
// start at the smallest qint64.
std::optional<std::pair<qint64, qint64>> HistoryDatabase::TimeSpan()
{
    // Each end by the key itself: MIN and MAX under a condition would go through every row.
    const auto end = [this](const char *order) -> std::optional<qint64> {
        // The direction is put into the text because a keyword cannot be a bound value.
        QSqlQuery query(m_connection.Db());
        if (!prepare(query, QStringLiteral("SELECT time FROM samples WHERE time BETWEEN ? AND ? ORDER BY time %1 "
                                           "LIMIT 1")
                                .arg(QLatin1String(order))))
            return std::nullopt;
        query.bindValue(0, -LatestTime);
        query.bindValue(1, LatestTime);
        if (!exec(query) || !query.next())
            return std::nullopt;
        return query.value(0).toLongLong();
    };
    const std::optional<qint64> first = end("ASC"), last = end("DESC");
    if (!first || !last)
        return std::nullopt;
    return std::pair(*first, *last);
}

// Three answers: true, false, or empty when the question could not be put, as with a schema 1
// file, which has no events table. The time itself counts as since.
std::optional<bool> HistoryDatabase::HasEventSince(EventKind kind, qint64 time)
{
    QSqlQuery query(m_connection.Db());
    if (!prepare(query, QStringLiteral("SELECT EXISTS (SELECT 1 FROM events WHERE kind = ? AND time >= ?)")))
        return std::nullopt;
    query.bindValue(0, EventKindName(kind));
    query.bindValue(1, time);
    if (!exec(query) || !query.next())
        return std::nullopt;
    return query.value(0).toBool();
}

// Qt begins a deferred transaction: the write lock is taken at the first writing statement, so a
// busy file shows there and not here.
bool HistoryDatabase::Begin()
{
    return m_connection.Db().transaction() || fail(m_connection.Db().lastError());
}

bool HistoryDatabase::Commit()
{
    return m_connection.Db().commit() || fail(m_connection.Db().lastError());
}

// Records no error of its own, so the reason for the rollback stays readable.
void HistoryDatabase::Rollback()
{
    m_connection.Db().rollback();
}

bool HistoryDatabase::InsertSample(const LineSample &sample, bool afterGap)
{
    QSqlQuery &query = *m_insertSample;
    query.bindValue(Time, sample.time);
    query.bindValue(AfterGap, afterGap ? 1 : 0);
    query.bindValue(Figures, EncodeSampleFigures(sample));
    return exec(query);
}

bool HistoryDatabase::InsertResync(const ResyncEvent &event)
{
    QSqlQuery &query = *m_insertResync;
    int column = 0;
    query.bindValue(column++, event.time);
    for (const std::optional<int> *value :
         {&event.oldDsRateKbps, &event.oldUsRateKbps, &event.newDsRateKbps, &event.newUsRateKbps,
          &event.dsMarginBeforeTenths, &event.usMarginBeforeTenths, &event.dsMarginAfterTenths,
          &event.usMarginAfterTenths})
        query.bindValue(column++, bound(*value));
    return exec(query);
}

// Events have no unique key besides the id: the same event given twice is stored twice.
bool HistoryDatabase::InsertEvent(const HistoryEvent &event)
{
    QSqlQuery &query = *m_insertEvent;
    query.bindValue(0, event.time);
    query.bindValue(1, EventKindName(event.kind));
    query.bindValue(2, event.text.left(MaxEventTextChars));
    return exec(query);
}

// Rows at the time itself stay. The three deletes are not one transaction here: a caller that
// wants all or nothing puts them between Begin and Commit. Traffic is separate, in
// DeleteTrafficBefore.
bool HistoryDatabase::DeleteBefore(qint64 time)
{
    for (QSqlQuery *query : {m_deleteSamples.get(), m_deleteResyncs.get(), m_deleteEvents.get()}) {
        query->bindValue(0, time);
        if (!exec(*query))
            return false;
    }
    return true;
}

// The time up to which a DeleteBefore removes just the oldest rows samples. With samples at 10,
// 20, 30 and 40, before = 100 and rows = 2, the offset skips 10 and 20 and gives 30; deleting
// before 30 removes two. Empty when no more than rows samples are older than before, and also when
// the query fails.
std::optional<qint64> HistoryDatabase::PruneStop(qint64 before, int rows)
{
    QSqlQuery &query = *m_pruneStop;
    query.bindValue(0, before);
    query.bindValue(1, rows);
    const std::optional<qint64> stop =
        exec(query) && query.next() ? std::optional<qint64>(query.value(0).toLongLong()) : std::nullopt;
    // A statement left standing on its row would keep a read open and hold up checkpoints.
    query.finish();
    return stop;
}

// Lets SQLite read up to 256 MiB of the file through a memory map instead of copying page by page.
// It belongs to the connection, so it is asked for after opening; reads give the same without it,
// hence no result.
void HistoryDatabase::MapForLongRead()
{
    exec(QStringLiteral("PRAGMA mmap_size = 268435456"));
}

// Moves the WAL's content into the file and cuts the WAL to nothing. A reader still on an older
// snapshot can prevent that; the data stays readable either way.
void HistoryDatabase::Checkpoint()
{
    exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

bool HistoryDatabase::AddTraffic(const TrafficHour &hour)
{
    // SQLite's integers are signed 64-bit: a total beyond that is not a count any poll made.
    constexpr quint64 largest = std::numeric_limits<qint64>::max();
    QSqlQuery &query = *m_addTraffic;
    query.bindValue(0, hour.hour);
    query.bindValue(1, qint64(std::min(hour.in, largest)));
    query.bindValue(2, qint64(std::min(hour.out, largest)));
    return exec(query);
}

// Compares the stored hour key: the row of 7200 goes at time 7201 and stays at 7200.
bool HistoryDatabase::DeleteTrafficBefore(qint64 time)
{
    m_deleteTraffic->bindValue(0, time);
    return exec(*m_deleteTraffic);
}

// A failed read gives an empty list too, like a range without traffic.
QVector<TrafficHour> HistoryDatabase::ReadTraffic(qint64 from, qint64 to)
{
    std::tie(from, to) = readable(from, to);
    QVector<TrafficHour> hours;
    // Files of schemas 1 and 2 hold no traffic yet.
    if (!m_connection.Db().isOpen() || m_version < 3 || from > to)
        return hours;
    QSqlQuery query(m_connection.Db());
    if (!prepare(query, QStringLiteral("SELECT hour, in_bytes, out_bytes FROM traffic WHERE hour >= ? AND hour <= ? "
                                       "ORDER BY hour")))
        return hours;
    query.bindValue(0, from);
    query.bindValue(1, to);
    if (!exec(query))
        return hours;
    // A negative count (a damaged or foreign file) is none.
    const auto bytes = [](const QVariant &value) { return quint64(std::max<qint64>(value.toLongLong(), 0)); };
    while (query.next())
        hours.append({query.value(0).toLongLong(), bytes(query.value(1)), bytes(query.value(2))});
    return hours;
}

HistoryRange HistoryDatabase::Read(qint64 from, qint64 to)
{
    std::tie(from, to) = readable(from, to);
    HistoryRange range;
    range.from = from;
    range.to = to;
    // Room for every row at once: a month's rows are tens of megabytes, grown step by step they
    // would be copied again and again.
    if (m_countSamples && from <= to) {
        // The count is only a hint for the reservation: rows added before the visit begins make
        // the vector grow, nothing more.
        m_countSamples->bindValue(0, from);
        m_countSamples->bindValue(1, to);
        if (exec(*m_countSamples) && m_countSamples->next())
            range.samples.reserve(m_countSamples->value(0).toLongLong());
        m_countSamples->finish();
    }
    RangeCollector collector(range);
    Visit(from, to, collector);
    return range;
}

// Hands out samples and resyncs in one ascending time order. The row passed to the visitor is
// reused two samples later, so a visitor that keeps it must copy it, as RangeCollector does.
void HistoryDatabase::Visit(qint64 from, qint64 to, RangeVisitor &visitor)
{
    std::tie(from, to) = readable(from, to);
    if (!m_readSamples || from > to)
        return;
    // One snapshot for the three reads, though the recorder of another process writes meanwhile.
    const bool snapshot = m_connection.Db().transaction();

    // One row is made while the one before it gives the deltas; the two take turns. A month's rows
    // are tens of megabytes: they are never all in memory.
    std::array<SampleRow, 2> rows;
    // With current at 0 the predecessor's place is 1 - 0 = 1, so the sample before the range goes
    // into rows[1]. It is there for the first deltas only and is not handed out.
    int current = 0;
    bool havePrevious = false;
    m_readBefore->bindValue(0, from);
    if (exec(*m_readBefore) && m_readBefore->next()) {
        readSample(*m_readBefore, rows[1].sample);
        havePrevious = true;
    }
    m_readBefore->finish();

    QSqlQuery &resyncs = *m_readResyncs;
    resyncs.bindValue(0, from);
    resyncs.bindValue(1, to);
    // If the resyncs cannot be read, the samples are still delivered.
    const bool resyncsRead = exec(resyncs);
    std::optional<ResyncEvent> nextResync;
    const auto advanceResync = [&] {
        nextResync = resyncsRead && resyncs.next() ? resyncOf(resyncs) : std::optional<ResyncEvent>();
    };
    advanceResync();

    QSqlQuery &samples = *m_readSamples;
    samples.bindValue(0, from);
    samples.bindValue(1, to);
    if (exec(samples)) {
        while (samples.next()) {
            SampleRow &row = rows[current];
            readSample(samples, row.sample);
            // A resync goes before the sample of the same second: resyncs at 100 and 160 with
            // samples at 100 and 220 come as resync 100, sample 100, resync 160, sample 220.
            for (; nextResync && nextResync->time <= row.sample.time; advanceResync())
                visitor.Resync(*nextResync);
            // The very first sample stored has nothing to be compared with and counts as after a
            // gap, whatever its flag says.
            row.afterGap = samples.value(AfterGap).toBool() || !havePrevious;
            // The empty value is needed and not just tidy: this row object still holds the deltas
            // of two samples ago.
            row.deltas = row.afterGap ? decltype(row.deltas){} : CounterDeltas(rows[1 - current].sample, row.sample);
            visitor.Sample(row);
            havePrevious = true;
            current = 1 - current;
        }
    }
    // The resyncs later than the last sample, or all of them when no sample was read.
    for (; nextResync; advanceResync())
        visitor.Resync(*nextResync);
    samples.finish();
    resyncs.finish(); // ends the read transaction, so that checkpoints can go on
    // Only a transaction begun here is ended here. Inside one the caller already holds, SQLite
    // refuses a second, snapshot is false and the caller's stays open.
    if (snapshot)
        m_connection.Db().commit();
}

// Newest first, at most limit of them; an empty list of kinds means every kind.
QVector<HistoryEvent> HistoryDatabase::ReadEvents(qint64 from, qint64 to, const QList<EventKind> &kinds, int limit)
{
    std::tie(from, to) = readable(from, to);
    QVector<HistoryEvent> events;
    // A file of schema 1 has no events yet.
    if (!m_connection.Db().isOpen() || m_version < 2 || from > to || limit <= 0)
        return events;
    QStringList kindMarks;
    for (qsizetype n = 0; n < kinds.size(); ++n)
        kindMarks << QStringLiteral("?");
    const QString kindFilter =
        kinds.isEmpty() ? QString() : QStringLiteral(" AND kind IN (%1)").arg(kindMarks.join(QLatin1Char(',')));
    QSqlQuery query(m_connection.Db());
    // The text is cut within SQLite, so an overlong one in a foreign file is never loaded whole.
    // Of events in the same second the one stored last comes first.
    if (!prepare(query, QStringLiteral("SELECT time, kind, substr(text, 1, %1) FROM events "
                                       "WHERE time >= ? AND time <= ?%2 ORDER BY time DESC, id DESC LIMIT ?")
                            .arg(MaxEventTextChars)
                            .arg(kindFilter)))
        return events;
    // Binding follows the places in the text: for two kinds 0 and 1 are the times, 2 and 3 the
    // kinds, 4 the limit.
    int column = 0;
    query.bindValue(column++, from);
    query.bindValue(column++, to);
    for (EventKind kind : kinds)
        query.bindValue(column++, EventKindName(kind));
    query.bindValue(column, limit);
    if (!exec(query))
        return events;
    while (query.next()) {
        // A kind this program does not know is skipped. It has already counted towards the limit,
        // so fewer events than limit does not prove there are no older ones.
        const std::optional<EventKind> kind = EventKindOfName(query.value(1).toString());
        if (kind)
            events.append({query.value(0).toLongLong(), *kind, query.value(2).toString()});
    }
    return events;
}
