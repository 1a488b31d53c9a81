/*
 * Keeps tone snapshots in one SQLite table keyed by time, and reads them back whole or as heads
 * without their tones. One of the two open calls comes first and settles m_hasTable, without which
 * the reads return nothing and run no query. Rows are checked as they are read: a bad time, reason
 * or tone blob drops the row, a bad rate or margin only that value. Failures leave their text in
 * m_error.
 */
#include "SnapshotStore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <limits>

namespace {

// Stored times beyond this (9999-12-31 23:59:59 UTC) are damage.
constexpr qint64 LatestTime = 253402300799;
constexpr qint64 MaxRateKbps = 1000000;
constexpr qint64 MaxMarginTenths = 1000;

// As an INTEGER PRIMARY KEY, time is SQLite's own row key, so lookups and ordering by time need no
// further index.
const QString createTable =
    QStringLiteral("CREATE TABLE IF NOT EXISTS tone_snapshots (time INTEGER PRIMARY KEY, reason INTEGER NOT NULL, "
                   "ds_rate_kbps INTEGER, us_rate_kbps INTEGER, ds_margin_tenths INTEGER, us_margin_tenths INTEGER, "
                   "marked INTEGER NOT NULL DEFAULT 0, tones BLOB NOT NULL)");
// The order is a contract: headOf and snapshotOf read by position (marked is 6, tones 7), and
// Insert binds its values in the same order.
const QString columns =
    QStringLiteral("time, reason, ds_rate_kbps, us_rate_kbps, ds_margin_tenths, us_margin_tenths, marked, tones");

// An unset value becomes an invalid QVariant, which is stored as NULL and read back by boundedInt
// as none.
QVariant bound(const std::optional<int> &value)
{
    return value ? QVariant(qint64(*value)) : QVariant();
}

// A stored integer within limit either way; none for anything else.
std::optional<int> boundedInt(const QVariant &value, qint64 low, qint64 high)
{
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    // NULL is tested on its own because it may convert to 0, which would pass for a real value.
    // The range is checked before the cast, so int cannot overflow with the limits used here.
    return !value.isNull() && ok && number >= low && number <= high ? std::optional<int>(int(number)) : std::nullopt;
}

// The head of the current row of a query selecting columns; none for a damaged one.
std::optional<SnapshotHead> headOf(const QSqlQuery &query)
{
    bool ok = false;
    const qint64 time = query.value(0).toLongLong(&ok);
    const std::optional<ToneSnapshot::Reason> reason = SnapshotReasonOf(query.value(1).toLongLong());
    if (!ok || time < -LatestTime || time > LatestTime || !reason)
        return std::nullopt;
    // A rate of 1000001 gives a head without a rate, not a lost row.
    return SnapshotHead{.time = time,
                        .reason = *reason,
                        .dsRateKbps = boundedInt(query.value(2), 0, MaxRateKbps),
                        .marked = query.value(6).toLongLong() != 0};
}

std::optional<ToneSnapshot> snapshotOf(const QSqlQuery &query)
{
    // The tones are decoded only once the head has proved sound.
    const std::optional<SnapshotHead> head = headOf(query);
    const std::optional<ToneReading> tones =
        head ? DecodeTones(query.value(7).toByteArray()) : std::optional<ToneReading>();
    if (!tones)
        return std::nullopt;
    return ToneSnapshot{.time = head->time,
                        .reason = head->reason,
                        .dsRateKbps = head->dsRateKbps,
                        .usRateKbps = boundedInt(query.value(3), 0, MaxRateKbps),
                        .dsMarginTenths = boundedInt(query.value(4), -MaxMarginTenths, MaxMarginTenths),
                        .usMarginTenths = boundedInt(query.value(5), -MaxMarginTenths, MaxMarginTenths),
                        .marked = head->marked,
                        .tones = *tones};
}

} // namespace

SnapshotStore::SnapshotStore() = default;

SnapshotStore::~SnapshotStore()
{
    Close();
}

// Also the first step of both open calls, so that a failed open leaves m_hasTable false. The error
// text stays readable after it.
void SnapshotStore::Close()
{
    m_hasTable = false;
    m_connection.Close();
}

// Returns false so that callers can write "done || fail(text)". The text stays until the next
// failure; a later success does not clear it.
bool SnapshotStore::fail(const QString &what)
{
    m_error = what;
    return false;
}

bool SnapshotStore::exec(const QString &sql)
{
    QSqlQuery query(m_connection.Db());
    return query.exec(sql) || fail(query.lastError().text());
}

bool SnapshotStore::OpenForWriting(const QString &path)
{
    Close();
    m_connection.Add(path, QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    if (!m_connection.Db().open())
        return fail(m_connection.Db().lastError().text());
    QSqlQuery mode(m_connection.Db());
    if (!mode.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !mode.next())
        return fail(mode.lastError().text());
    // With WAL, NORMAL spares a disk sync at each commit: a power cut may lose the latest commits
    // but does not corrupt the file.
    if (!exec(QStringLiteral("PRAGMA synchronous=NORMAL")) || !exec(createTable))
        return false;
    m_hasTable = true;
    return true;
}

bool SnapshotStore::OpenForReading(const QString &path)
{
    Close();
    m_connection.Add(path, QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    if (!m_connection.Db().open())
        return fail(m_connection.Db().lastError().text());
    QSqlQuery query(m_connection.Db());
    query.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"));
    query.addBindValue(QStringLiteral("tone_snapshots"));
    if (!query.exec() || !query.next())
        return fail(query.lastError().text());
    // A missing table is no error: the open succeeds and the reads then come back empty.
    m_hasTable = query.value(0).toInt() > 0;
    return true;
}

bool SnapshotStore::Insert(const ToneSnapshot &snapshot)
{
    QSqlQuery query(m_connection.Db());
    // REPLACE removes the old row whole, its mark included; the new row has the mark the snapshot
    // carries.
    query.prepare(
        QStringLiteral("INSERT OR REPLACE INTO tone_snapshots (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?)").arg(columns));
    for (const QVariant &value :
         {QVariant(snapshot.time), QVariant(qint64(snapshot.reason)), bound(snapshot.dsRateKbps),
          bound(snapshot.usRateKbps), bound(snapshot.dsMarginTenths), bound(snapshot.usMarginTenths),
          QVariant(snapshot.marked ? 1 : 0), QVariant(EncodeTones(snapshot.tones))})
        query.addBindValue(value);
    return query.exec() || fail(query.lastError().text());
}

bool SnapshotStore::DeleteBefore(qint64 time)
{
    QSqlQuery query(m_connection.Db());
    // The bound is exclusive: a snapshot taken exactly at time stays.
    query.prepare(QStringLiteral("DELETE FROM tone_snapshots WHERE time < ?"));
    query.addBindValue(time);
    return query.exec() || fail(query.lastError().text());
}

bool SnapshotStore::Mark(std::optional<qint64> time)
{
    QSqlQuery query(m_connection.Db());
    // One statement clears the old mark and sets the new one, touching only those rows. With 100
    // marked, Mark(200) sets row 100 to 0 and row 200 to 1. IS, unlike =, gives 0 rather than NULL
    // when compared with a NULL time, so without a time the marked rows are cleared and the NOT
    // NULL column holds.
    query.prepare(QStringLiteral("UPDATE tone_snapshots SET marked = (time IS ?) WHERE marked != 0 OR time IS ?"));
    const QVariant value = time ? QVariant(*time) : QVariant(QMetaType(QMetaType::LongLong));
    query.addBindValue(value);
    query.addBindValue(value);
    return query.exec() || fail(query.lastError().text());
}

std::optional<qint64> SnapshotStore::Newest()
{
    if (!m_hasTable)
        return std::nullopt;
    QSqlQuery query(m_connection.Db());
    if (!query.exec(QStringLiteral("SELECT max(time) FROM tone_snapshots")) || !query.next()) {
        fail(query.lastError().text());
        return std::nullopt;
    }
    bool ok = false;
    const qint64 time = query.value(0).toLongLong(&ok);
    // max() over an empty table still yields a row, holding NULL; the test keeps that apart from a
    // stored time of 0.
    return ok && !query.value(0).isNull() ? std::optional<qint64>(time) : std::nullopt;
}

QVector<SnapshotHead> SnapshotStore::Heads(qint64 from, qint64 to)
{
    QVector<SnapshotHead> heads;
    if (!m_hasTable)
        return heads;
    QSqlQuery query(m_connection.Db());
    query.setForwardOnly(true);
    // The tones column is not read: NULL stands in for it.
    query.prepare(QStringLiteral("SELECT time, reason, ds_rate_kbps, NULL, NULL, NULL, marked FROM tone_snapshots "
                                 "WHERE time BETWEEN ? AND ? ORDER BY time DESC LIMIT ?"));
    query.addBindValue(from);
    query.addBindValue(to);
    query.addBindValue(MaxHeads);
    if (!query.exec()) {
        fail(query.lastError().text());
        return heads;
    }
    while (query.next())
        if (const std::optional<SnapshotHead> head = headOf(query))
            heads.append(*head);
    // Read newest first so that the limit cuts off the oldest, then turned into time order. With
    // 20005 rows in range, the oldest 5 are left out; damaged rows count towards the limit too.
    std::reverse(heads.begin(), heads.end());
    return heads;
}

std::optional<ToneSnapshot> SnapshotStore::At(qint64 time)
{
    if (!m_hasTable)
        return std::nullopt;
    QSqlQuery query(m_connection.Db());
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT %1 FROM tone_snapshots WHERE time <= ? ORDER BY time DESC LIMIT 1").arg(columns));
    query.addBindValue(time);
    if (!query.exec()) {
        fail(query.lastError().text());
        return std::nullopt;
    }
    // With rows at 100 and 200, a time of 150 finds 100 and 99 finds none. If the row found is
    // damaged, no earlier one is tried.
    return query.next() ? snapshotOf(query) : std::nullopt;
}

// The callback runs while the query is still open, and only one decoded snapshot is held at a
// time. A failed query calls nothing and shows only in ErrorText.
void SnapshotStore::Visit(qint64 from, qint64 to, const std::function<void(const ToneSnapshot &)> &each)
{
    if (!m_hasTable)
        return;
    QSqlQuery query(m_connection.Db());
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT %1 FROM tone_snapshots WHERE time BETWEEN ? AND ? ORDER BY time").arg(columns));
    query.addBindValue(from);
    query.addBindValue(to);
    if (!query.exec()) {
        fail(query.lastError().text());
        return;
    }
    while (query.next())
        if (const std::optional<ToneSnapshot> snapshot = snapshotOf(query))
            each(*snapshot);
}
