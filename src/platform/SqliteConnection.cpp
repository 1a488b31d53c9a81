/*
 * Keeps one named Qt Sql connection: the name is fixed at construction, and Add and the destructor
 * go through Close first, so the name is registered at most once.
 */
#include "SqliteConnection.h"

#include <atomic>

namespace {

QString uniqueName(const char *owner)
{
    static std::atomic<int> count{0};
    return QStringLiteral("tarmon-%1-%2").arg(QLatin1String(owner)).arg(++count);
}

} // namespace

SqliteConnection::SqliteConnection(const char *owner) : m_name(uniqueName(owner)) {}

SqliteConnection::~SqliteConnection()
{
    Close();
}

void SqliteConnection::Add(const QString &path, const QString &options)
{
    Close();
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(path);
    m_db.setConnectOptions(options);
}

void SqliteConnection::Close()
{
    if (!m_db.isValid())
        return;
    m_db.close();
    // removeDatabase expects that no QSqlDatabase still refers to the connection, so the member is
    // emptied first.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}
