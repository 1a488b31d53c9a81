#include "SyslogReceiver.h"

#include "base/Clock.h"
#include "base/Cp1251.h"
#include "base/DateText.h"
#include "base/TextUtils.h"
#include "i18n/Translator.h"
#include "log/LogFiles.h"
#include "settings/Settings.h"

#include <QHostInfo>
#include <QUdpSocket>
#include <cerrno>
#include <cstring>

QString SyslogText(const QByteArray &payload)
{
    const qsizetype zero = payload.indexOf('\0');
    QString text = FromAnsi(zero < 0 ? payload : payload.left(zero));
    StripPriority(text);
    return text;
}

QString SyslogLine(QString text, const QDateTime &now, bool simple)
{
    if (!simple)
        return DateTimeText(now) + QLatin1Char(' ') + text;
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        text.remove(0, colon + 1);
    const qsizetype mark = text.indexOf(QLatin1String("}S"));
    if (mark >= 0)
        text.truncate(mark);
    return QLatin1Char('(') + QString::number(now.date().day()) + QStringLiteral(") ") + TimeText(now.time()) +
           QLatin1Char(' ') + text;
}

TSyslogReceiver::TSyslogReceiver(QObject *parent) : QObject(parent), m_socket(new QUdpSocket(this))
{
    connect(m_socket, &QUdpSocket::readyRead, this, &TSyslogReceiver::readPendingDatagrams);
}

TSyslogReceiver::~TSyslogReceiver() = default;

bool TSyslogReceiver::Listening() const
{
    return m_socket->state() == QAbstractSocket::BoundState;
}

quint16 TSyslogReceiver::LocalPort() const
{
    return m_socket->localPort();
}

void TSyslogReceiver::useMonthFile(const QDate &date)
{
    SyslogMonth = QDate(date.year(), date.month(), 1);
    m_file.SetFileName(LogFolder() + MonthlyLogName(QStringLiteral("SyslogD"), date));
}

void TSyslogReceiver::StartSyslog()
{
    if (Listening()) {
        if (Config.SyslogDFile && m_file.FileName().isEmpty())
            useMonthFile(Clock::Now().date());
        else if (!Config.SyslogDFile && !m_file.FileName().isEmpty())
            m_file.SetFileName(QString());
        return;
    }
    const int port = Config.SyslogDPort;
    // Not shared: a second collector on the port is refused instead of splitting the datagrams.
    const bool bound = port >= 0 && port <= 0xFFFF &&
                       m_socket->bind(QHostAddress::AnyIPv4, quint16(port), QAbstractSocket::DontShareAddress);
    if (Config.SyslogDFile)
        useMonthFile(Clock::Now().date());
    else
        m_file.SetFileName(QString());
    if (!bound) {
        if (port < 0 || port > 0xFFFF)
            reportSocketError(
                QAbstractSocket::UnsupportedSocketOperationError,
                QStringLiteral("SyslogDPort=%1: %2").arg(port).arg(QString::fromLocal8Bit(std::strerror(EINVAL))));
        else
            reportSocketError(m_socket->error(), m_socket->errorString());
        return;
    }
    // Best effort: a burst that arrives while the window is blocked waits in the queue.
    m_socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, ReceiveBufferBytes);
    resolveModem();
    m_foreign.clear();
    reportListening();
}

void TSyslogReceiver::resolveModem()
{
    m_modem = QHostAddress(Config.IP.trimmed());
    if (!m_modem.isNull() || Config.IP.trimmed().isEmpty())
        return;
    const QList<QHostAddress> addresses = QHostInfo::fromName(Config.IP.trimmed()).addresses();
    for (const QHostAddress &address : addresses)
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            m_modem = address;
            return;
        }
}

void TSyslogReceiver::StopSyslog()
{
    if (!Listening())
        return;
    m_socket->close();
    reportClosed();
}

bool TSyslogReceiver::accepted(const QHostAddress &sender, QStringList &lines)
{
    if (Config.SyslogDAnySender || sender.isEqual(m_modem, QHostAddress::ConvertV4MappedToIPv4))
        return true;
    if (m_foreign.size() < MaxForeignSenders && !m_foreign.contains(sender)) {
        m_foreign.insert(sender);
        lines << DateTimeText(Clock::Now()) + Msg(Msgs::SyslogForeignSender) + sender.toString();
    }
    return false;
}

void TSyslogReceiver::readPendingDatagrams()
{
    QStringList lines;
    char buffer[DatagramBytes];
    while (m_socket->hasPendingDatagrams()) {
        QHostAddress sender;
        const qint64 size = m_socket->readDatagram(buffer, sizeof buffer, &sender);
        if (size < 0)
            break;
        if (!accepted(sender, lines))
            continue;
        const QDateTime now = Clock::Now();
        if (Config.SyslogDFile && QDate(now.date().year(), now.date().month(), 1) != SyslogMonth) {
            addLines(lines); // the earlier lines stay in the old month's file
            lines.clear();
            useMonthFile(now.date());
        }
        lines << SyslogLine(SyslogText(QByteArray::fromRawData(buffer, size)), now, Config.SyslogSimple);
    }
    addLines(lines);
}

void TSyslogReceiver::addLines(const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    m_file.Write(lines); // on failure the lines are still shown
    emit LinesReceived(lines);
}

void TSyslogReceiver::reportListening()
{
    addLines({DateTimeText(Clock::Now()) + QLatin1Char(' ') + Msg(Msgs::SyslogStart)});
}

void TSyslogReceiver::reportClosed()
{
    addLines({DateTimeText(Clock::Now()) + Msg(Msgs::SyslogStop)});
}

void TSyslogReceiver::reportSocketError(QAbstractSocket::SocketError error, const QString &description)
{
    QString text = description;
    if (error == QAbstractSocket::SocketAccessError)
        text += Msg(Msgs::SyslogPortPrivilege);
    addLines({DateTimeText(Clock::Now()) + Msg(Msgs::SyslogError) + text});
}
