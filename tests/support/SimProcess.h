/*
 * Starts a program with port 0, so that the port is chosen at run time, and learns the number from
 * the first line the child prints.
 */
#pragma once

#include <QProcess>
#include <QRegularExpression>

// The modem simulator as a child process on an ephemeral port of 127.0.0.1, stopped with the object.
class SimProcess final {
public:
    explicit SimProcess(const QString &program)
    {
        m_process.start(program, {QStringLiteral("--port"), QStringLiteral("0")});
        // A child that stays silent for 5 s, or whose first line does not match, leaves port() at
        // 0.
        if (!m_process.waitForReadyRead(5000))
            return;
        const auto match = QRegularExpression(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"))
                               .match(QString::fromUtf8(m_process.readLine()));
        if (match.hasMatch())
            m_port = quint16(match.captured(1).toUInt());
    }
    ~SimProcess()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    quint16 port() const { return m_port; }

private:
    QProcess m_process;
    quint16 m_port = 0;
};
