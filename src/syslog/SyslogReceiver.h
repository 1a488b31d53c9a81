#pragma once

#include <QAbstractSocket>
#include <QDate>
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QStringList>

class QUdpSocket;

// Where the receiver's lines go: the page's memo with its optional file.
class SyslogView {
public:
    virtual ~SyslogView() = default;
    virtual void AddLines(const QStringList &lines) = 0; // in order, one update
    virtual QString FileName() const = 0;
    virtual void SetFileName(const QString &name) = 0; // empty: no file
};

// A datagram's text: the bytes up to the first zero byte in the 8-bit code page, priority removed.
QString SyslogText(const QByteArray &payload);
// The line shown for a text received at the moment now, in the short or the full form.
QString SyslogLine(QString text, const QDateTime &now, bool simple);

// The syslog collector: a UDP socket on the user-interface thread that turns every datagram
// from the modem into one line of the view.
class TSyslogReceiver final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSyslogReceiver)
public:
    static constexpr int DatagramBytes = 2048;
    static constexpr int ReceiveBufferBytes = 4 * 1024 * 1024;
    static constexpr int MaxForeignSenders = 256; // named on the page; later ones are dropped silently

    explicit TSyslogReceiver(SyslogView &view, QObject *parent = nullptr);
    ~TSyslogReceiver() override;

    // Binds Config.SyslogDPort, or only applies Config.SyslogDFile while bound.
    void StartSyslog();
    void StopSyslog();
    bool Listening() const;
    quint16 LocalPort() const; // the bound port

    // Socket events.
    void readPendingDatagrams(); // takes every pending datagram
    void reportListening();
    void reportClosed();
    void reportSocketError(QAbstractSocket::SocketError error, const QString &description);

private:
    void useMonthFile(const QDate &date);
    bool accepted(const QHostAddress &sender, QStringList &lines);
    void resolveModem();

    SyslogView &m_view;
    QUdpSocket *m_socket = nullptr;
    QDate SyslogMonth; // first day of the month (and year) of the file in use
    QHostAddress m_modem;
    QSet<QHostAddress> m_foreign;
};
