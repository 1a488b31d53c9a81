#pragma once

// The alert channels' peers: the Python scripts beside this file (a webhook receiver, an SMTP
// server), each printing one JSON line per thing it received.
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

// Debian's Python, which has Debian's aiosmtpd, before any other on the path.
inline QString python()
{
    const QString system = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    return system.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("python3")) : system;
}

// A peer script of tests/support (ALERT_PEERS_DIR, defined by the test that uses it).
class AlertPeer {
public:
    AlertPeer(const QString &script, const QStringList &arguments)
    {
        m_process.setProgram(python());
        m_process.setArguments(QStringList{QStringLiteral(ALERT_PEERS_DIR "/") + script} + arguments);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
    }
    ~AlertPeer()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    // The first line: the port, or "ready".
    QByteArray Greeting()
    {
        for (int i = 0; i < 100 && !m_process.canReadLine() && m_process.state() != QProcess::NotRunning; ++i)
            m_process.waitForReadyRead(200);
        return m_process.readLine().trimmed();
    }
    QList<QJsonObject> &Received()
    {
        while (m_process.canReadLine())
            m_received << QJsonDocument::fromJson(m_process.readLine()).object();
        return m_received;
    }

private:
    QProcess m_process;
    QList<QJsonObject> m_received;
};
