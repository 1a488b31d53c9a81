#pragma once

#include <QSqlDatabase>
#include <QString>

// A Qt Sql connection to an SQLite file under a name of its own, of the thread that adds it (one
// connection per thread, Qt Sql's rule); removed when closed or destroyed.
class SqliteConnection final {
public:
    // Its name is "tarmon-<owner>-<n>".
    explicit SqliteConnection(const char *owner);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    // Closes an earlier connection and adds this one, not yet open; options as
    // QSqlDatabase::setConnectOptions takes them.
    void Add(const QString &path, const QString &options);
    void Close();
    QSqlDatabase &Db() { return m_db; }
    const QSqlDatabase &Db() const { return m_db; }

private:
    const QString m_name;
    QSqlDatabase m_db;
};
