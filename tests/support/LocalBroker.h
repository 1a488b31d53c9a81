#pragma once

// A Mosquitto broker of the test's own on 127.0.0.1 (a free port, its own configuration, no
// persistence), and mosquitto_sub watching it: each message as "topic=payload", "retained" or not.
#include "FreePort.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

// A child that ends with the test, even one that crashed.
inline void endWithTheTest(QProcess &process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

class LocalBroker final {
public:
    // extraConfig: more lines of mosquitto.conf (a password file, say).
    explicit LocalBroker(const QString &extraConfig = {}) : m_port(freePort(SOCK_STREAM)), m_extra(extraConfig) {}
    ~LocalBroker() { Stop(); }
    LocalBroker(const LocalBroker &) = delete;
    LocalBroker &operator=(const LocalBroker &) = delete;

    static bool Installed()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("mosquitto"), {QStringLiteral("/usr/sbin")}).isEmpty() &&
               !QStandardPaths::findExecutable(QStringLiteral("mosquitto_sub")).isEmpty();
    }
    int Port() const { return m_port; }
    QString Folder() const { return m_dir.path(); }

    // Started and taking connections; false when it did not come up within 10 s.
    bool Start()
    {
        QFile config(m_dir.filePath(QStringLiteral("mosquitto.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        config.write(QStringLiteral("listener %1 127.0.0.1\npersistence false\n").arg(m_port).toUtf8());
        config.write(m_extra.isEmpty() ? "allow_anonymous true\n" : m_extra.toUtf8());
        config.close();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        endWithTheTest(m_process);
        m_process.start(QStandardPaths::findExecutable(QStringLiteral("mosquitto"), {QStringLiteral("/usr/sbin")}),
                        {QStringLiteral("-c"), config.fileName()});
        if (!m_process.waitForStarted())
            return false;
        for (int i = 0; i < 100; ++i, QTest::qWait(100))
            if (accepts())
                return true;
        return false;
    }
    void Stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    bool accepts() const
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(m_port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool connected = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        ::close(fd);
        return connected;
    }

    QTemporaryDir m_dir;
    int m_port;
    QString m_extra;
    QProcess m_process;
};

// mosquitto_sub on every topic of the broker from its start; with retainedOnly, only what the
// broker holds retained, ending by itself after a second of silence.
class MqttWatch final {
public:
    explicit MqttWatch(int port, bool retainedOnly = false)
    {
        QStringList arguments{QStringLiteral("-h"),  QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                              QString::number(port), QStringLiteral("-t"),        QStringLiteral("#"),
                              QStringLiteral("-F"),  QStringLiteral("%r %t=%p")};
        if (retainedOnly)
            arguments << QStringLiteral("--retained-only") << QStringLiteral("-W") << QStringLiteral("1");
        endWithTheTest(m_process);
        m_process.start(QStringLiteral("mosquitto_sub"), arguments);
        m_process.waitForStarted();
    }
    ~MqttWatch()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    MqttWatch(const MqttWatch &) = delete;
    MqttWatch &operator=(const MqttWatch &) = delete;

    // Each message seen so far, "topic=payload", a retained one prefixed by "1 ", a live one by "0 ".
    QStringList Lines()
    {
        m_text += QString::fromUtf8(m_process.readAllStandardOutput());
        return m_text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    bool Saw(const QString &line) { return Lines().contains(line); }
    // The last payload of topic seen; empty when none.
    QString Last(const QString &topic)
    {
        const QStringList lines = Lines();
        for (auto line = lines.crbegin(); line != lines.crend(); ++line)
            if (line->mid(2).startsWith(topic + QLatin1Char('=')))
                return line->mid(2 + topic.size() + 1);
        return {};
    }
    bool Finished(int timeoutMs) { return m_process.waitForFinished(timeoutMs); }
    QString Text() { return Lines().join(QLatin1Char('\n')); }

private:
    QProcess m_process;
    QString m_text;
};
