/*
 * Keeps undelivered messages in one SQLite table, and works as a queue ordered by id. Add()
 * inserts a row and trims the table in the same call, Next() reads one due row without removing
 * it, and the caller calls Remove() with its id once it is done with it. Open() must have
 * succeeded before the other calls, since they run on the connection it opens. SQL failures pass
 * through fail(), which keeps the reason for Error(); NextDue() and Count() leave it untouched.
 */
#include "AlertOutbox.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

using namespace Qt::Literals::StringLiterals;

// The channels as bound values: "?, ?" for each of them and their values in order.
void bindChannels(QSqlQuery &query, const QSet<QString> &channels)
{
    // Values are bound by position, so this must run after the values of earlier marks are bound,
    // and with the same set that marks() was given.
    QStringList sorted(channels.begin(), channels.end());
    sorted.sort();
    for (const QString &channel : sorted)
        query.addBindValue(channel);
}

// As many bound-value marks as channels: "?, ?".
QString marks(const QSet<QString> &channels)
{
    QStringList marks;
    for (qsizetype i = 0; i < channels.size(); ++i)
        marks << u"?"_s;
    // An empty set gives an empty text. SQLite accepts "NOT IN ()" and finds it true for every
    // row, so no channel is excluded then.
    return marks.join(u", "_s);
}

} // namespace

AlertOutbox::AlertOutbox() = default;

AlertOutbox::~AlertOutbox() = default;

bool AlertOutbox::fail(const QSqlQuery &query)
{
    // Prefers the database's own text and falls back to Qt's combined one. The constant false lets
    // callers write "query.exec() || fail(query)".
    const QSqlError error = query.lastError();
    m_error = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return false;
}

bool AlertOutbox::Open(const QString &path)
{
    m_connection.Add(path, u"QSQLITE_BUSY_TIMEOUT=5000"_s); // closes an earlier attempt's
    if (!m_connection.Db().open()) {
        m_error = m_connection.Db().lastError().text();
        return false;
    }
    QSqlQuery query(m_connection.Db());
    // Runs at each opening; IF NOT EXISTS leaves a table already there alone. AUTOINCREMENT never
    // gives an id twice, so the order of ids stays the order of arrival even after rows are
    // deleted.
    for (const QString &statement :
         {u"PRAGMA journal_mode=WAL"_s, u"PRAGMA synchronous=NORMAL"_s,
          u"CREATE TABLE IF NOT EXISTS alert_outbox (id INTEGER PRIMARY KEY AUTOINCREMENT, channel TEXT NOT NULL, "
          "due INTEGER NOT NULL, message BLOB NOT NULL)"_s})
        if (!query.exec(statement))
            return fail(query);
    return true;
}

std::optional<int> AlertOutbox::Add(const QString &channel, qint64 due, const QByteArray &message, int limit)
{
    QSqlQuery query(m_connection.Db());
    query.prepare(u"INSERT INTO alert_outbox (channel, due, message) VALUES (?, ?, ?)"_s);
    query.addBindValue(channel);
    query.addBindValue(due);
    query.addBindValue(message);
    if (!query.exec()) {
        fail(query);
        return std::nullopt;
    }
    // The limit counts the messages of all channels together. With a limit of 3 and ids 4 to 7
    // held, 7, 6 and 5 stay, 4 goes and the result is 1.
    query.prepare(u"DELETE FROM alert_outbox WHERE id NOT IN (SELECT id FROM alert_outbox ORDER BY id DESC LIMIT ?)"_s);
    query.addBindValue(limit);
    if (!query.exec()) {
        fail(query);
        return std::nullopt;
    }
    return query.numRowsAffected();
}

std::optional<AlertOutbox::Entry> AlertOutbox::Next(qint64 now, const QSet<QString> &skip)
{
    QSqlQuery query(m_connection.Db());
    // Ordered by arrival, not by due time: with id 5 due at 200 and id 6 due at 100, 6 is taken at
    // 150, but 5 comes first once both are due.
    query.prepare(u"SELECT id, channel, due, message FROM alert_outbox WHERE due <= ? AND channel NOT IN (%1) "
                  "ORDER BY id LIMIT 1"_s.arg(marks(skip)));
    query.addBindValue(now);
    bindChannels(query, skip);
    if (!query.exec()) {
        fail(query);
        return std::nullopt;
    }
    // No message due also gives nullopt, as a failure does, but leaves Error() as it was.
    if (!query.next())
        return std::nullopt;
    return Entry{query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toLongLong(),
                 query.value(3).toByteArray()};
}

std::optional<qint64> AlertOutbox::NextDue(const QSet<QString> &skip)
{
    QSqlQuery query(m_connection.Db());
    query.prepare(u"SELECT MIN(due) FROM alert_outbox WHERE channel NOT IN (%1)"_s.arg(marks(skip)));
    bindChannels(query, skip);
    // MIN over no rows still returns one row, holding NULL, so an empty result shows only in
    // isNull().
    if (!query.exec() || !query.next() || query.value(0).isNull())
        return std::nullopt;
    return query.value(0).toLongLong();
}

bool AlertOutbox::Remove(qint64 id)
{
    QSqlQuery query(m_connection.Db());
    query.prepare(u"DELETE FROM alert_outbox WHERE id = ?"_s);
    query.addBindValue(id);
    // An id no longer in the table deletes nothing and still counts as success.
    return query.exec() || fail(query);
}

bool AlertOutbox::Keep(const QSet<QString> &channels)
{
    QSqlQuery query(m_connection.Db());
    // With no channel to keep, this empties the table.
    query.prepare(u"DELETE FROM alert_outbox WHERE channel NOT IN (%1)"_s.arg(marks(channels)));
    bindChannels(query, channels);
    return query.exec() || fail(query);
}

int AlertOutbox::Count()
{
    QSqlQuery query(m_connection.Db());
    if (!query.exec(u"SELECT COUNT(*) FROM alert_outbox"_s) || !query.next())
        return 0;
    return query.value(0).toInt();
}
