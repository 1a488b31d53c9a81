#pragma once

#include "platform/SqliteConnection.h"
#include <QByteArray>
#include <QSet>
#include <QString>
#include <optional>

// The messages not yet delivered, in the table alert_outbox of the history database, through a
// connection of its own (WAL, with a busy time-out, beside the history's). Used on one thread.
class AlertOutbox final {
public:
    struct Entry {
        qint64 id = 0;
        QString channel;
        qint64 due = 0; // UTC seconds: not before
        QByteArray message;
    };

    AlertOutbox();
    ~AlertOutbox();
    AlertOutbox(const AlertOutbox &) = delete;
    AlertOutbox &operator=(const AlertOutbox &) = delete;

    // False with the reason in Error().
    bool Open(const QString &path);
    // Appends the message; when more than limit are held, the oldest go. Returns how many went, or
    // nullopt on a failure (Error()).
    std::optional<int> Add(const QString &channel, qint64 due, const QByteArray &message, int limit);
    // The oldest message due by now whose channel is not in skip.
    std::optional<Entry> Next(qint64 now, const QSet<QString> &skip);
    // The earliest due time of a message whose channel is not in skip.
    std::optional<qint64> NextDue(const QSet<QString> &skip);
    bool Remove(qint64 id);
    // Drops the messages of the channels not in channels.
    bool Keep(const QSet<QString> &channels);
    int Count();
    QString Error() const { return m_error; }

private:
    bool fail(const class QSqlQuery &query);

    SqliteConnection m_connection{"alerts"};
    QString m_error;
};
