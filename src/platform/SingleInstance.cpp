#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QLocalSocket>
#include <unistd.h>

namespace {
constexpr int HandOverMs = 2000;
const QByteArray ShowMessage = "show\n";
} // namespace

QString SingleInstance::NameFor(const QString &folder)
{
    const QByteArray path = QFileInfo(folder).canonicalFilePath().toUtf8();
    const QByteArray hash = QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("tarmon-%1-%2").arg(::getuid()).arg(QLatin1String(hash));
}

SingleInstance::SingleInstance(const QString &homeFolder, QObject *parent)
    : QObject(parent), m_name(NameFor(homeFolder))
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *client = m_server.nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                if (client->readAll().contains(ShowMessage))
                    emit ShowRequested();
            });
        }
    });
}

bool SingleInstance::BecomePrimary()
{
    QLocalSocket probe;
    probe.connectToServer(m_name);
    if (probe.waitForConnected(HandOverMs)) {
        probe.write(ShowMessage);
        probe.waitForBytesWritten(HandOverMs);
        probe.disconnectFromServer();
        return false;
    }
    // Nobody answers: a socket left by a crashed copy must not block this start.
    QLocalServer::removeServer(m_name);
    return m_server.listen(m_name);
}
