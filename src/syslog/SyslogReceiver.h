#pragma once

#include "DatagramReader.h"
#include "base/LockedLogFile.h"

#include <QDate>
#include <QObject>
#include <QSet>
#include <QSocketNotifier>
#include <QStringList>
#include <optional>

// A datagram's text: the bytes up to the first zero byte in the 8-bit code page, priority removed.
QString SyslogText(const QByteArray &payload);
struct SConfig;

// The line shown for a text received at the moment now, in the short or the full form.
QString SyslogLine(QString text, const QDateTime &now, bool simple);

// The syslog collector: the datagrams that a reader thread took from the UDP socket become, on
// the user-interface thread, one line each of the monthly file (when kept) and of LinesReceived,
// followed by a line naming the datagrams a burst lost. The month's file grows to
// Config.SyslogDFileMB; the lines beyond are only shown, and one line of the file counts them
// when it is left (a new month, the file or the collector off, the bound changed).
class TSyslogReceiver final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSyslogReceiver)
public:
    static constexpr int DatagramBytes = DatagramReader::DatagramBytes;
    static constexpr int ReceiveBufferBytes = 4 * 1024 * 1024;
    static constexpr int MaxForeignSenders = 256; // named on the page; later ones are dropped silently

    // receiveBufferBytes: the socket's receive buffer (SO_RCVBUF; tests make it small).
    explicit TSyslogReceiver(QObject *parent = nullptr, int receiveBufferBytes = ReceiveBufferBytes);
    ~TSyslogReceiver() override;

    // Binds Config.SyslogDPort, or only applies Config.SyslogDFile while bound.
    void StartSyslog();
    void StopSyslog();
    // Saved settings: runs while the collector is on; binds anew for another port or modem, as
    // the port is bound and the modem's address learnt only at the start.
    void SettingsChanged(const SConfig &before, const SConfig &after);
    bool Listening() const;
    quint16 LocalPort() const;                             // the bound port
    QString FileName() const { return m_file.FileName(); } // empty: no file kept

signals:
    void LinesReceived(const QStringList &lines); // in order, already in the file

private:
    void takeDatagrams(); // everything the reader queued
    void reportListening();
    void reportClosed();
    void reportError(int error, const QString &reason);
    void addLines(const QStringList &lines);
    void useMonthFile(const QDate &date);
    void setFile(const QString &name);
    QStringList withinBound(const QStringList &lines);
    void tellUnwritten(bool show);
    bool accepted(quint32 sender, QStringList &lines);

    LockedLogFile m_file;
    const int m_receiveBufferBytes;
    DatagramReader m_reader;
    QSocketNotifier m_datagramsWaiting{m_reader.WakeFd(), QSocketNotifier::Read}; // destroyed before the reader
    QDate SyslogMonth;              // first day of the month (and year) of the file in use
    std::optional<quint32> m_modem; // IPv4, host order; none: no address, or not one of IPv4
    QSet<quint32> m_foreign;
    int m_unwritten = 0; // lines beyond the bound of the file in use
};
