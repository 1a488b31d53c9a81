#pragma once

#include "base/LockedLogFile.h"

#include <QAbstractSocket>
#include <QDate>
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QStringList>

class QUdpSocket;

// A datagram's text: the bytes up to the first zero byte in the 8-bit code page, priority removed.
QString SyslogText(const QByteArray &payload);
// The line shown for a text received at the moment now, in the short or the full form.
QString SyslogLine(QString text, const QDateTime &now, bool simple);

// The syslog collector: a UDP socket on the user-interface thread that turns every datagram
// from the modem into one line of its monthly file (when kept) and of LinesReceived.
class TSyslogReceiver final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSyslogReceiver)
public:
    static constexpr int DatagramBytes = 2048;
    static constexpr int ReceiveBufferBytes = 4 * 1024 * 1024;
    static constexpr int MaxForeignSenders = 256; // named on the page; later ones are dropped silently

    explicit TSyslogReceiver(QObject *parent = nullptr);
    ~TSyslogReceiver() override;

    // Binds Config.SyslogDPort, or only applies Config.SyslogDFile while bound.
    void StartSyslog();
    void StopSyslog();
    bool Listening() const;
    quint16 LocalPort() const;                             // the bound port
    QString FileName() const { return m_file.FileName(); } // empty: no file kept

    // Socket events.
    void readPendingDatagrams(); // takes every pending datagram
    void reportListening();
    void reportClosed();
    void reportSocketError(QAbstractSocket::SocketError error, const QString &description);

signals:
    void LinesReceived(const QStringList &lines); // in order, already in the file

private:
    void addLines(const QStringList &lines);
    void useMonthFile(const QDate &date);
    bool accepted(const QHostAddress &sender, QStringList &lines);
    void resolveModem();

    LockedLogFile m_file;
    QUdpSocket *m_socket = nullptr;
    QDate SyslogMonth; // first day of the month (and year) of the file in use
    QHostAddress m_modem;
    QSet<QHostAddress> m_foreign;
};
