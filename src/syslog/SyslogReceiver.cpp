/*
 * Turns queued datagrams into text lines, writes them to a size-bounded monthly file and passes
 * them on by signal. The reader's wake-up leads to takeDatagrams, which filters by sender,
 * formats, and hands the lines to addLines; status and error lines take the same way. Starting and
 * stopping choose the file and the accepted sender. The count of unwritten lines belongs to the
 * file in use, so it is told before that file is left.
 */
#include "SyslogReceiver.h"

#include "base/Clock.h"
#include "base/Cp1251.h"
#include "base/DateText.h"
#include "base/TextUtils.h"
#include "i18n/Translator.h"
#include "log/LogFiles.h"
#include "settings/Settings.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>

namespace {
QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The first IPv4 address of host (a dotted address, or a name looked up), in host order.
std::optional<quint32> ipv4Address(const QString &host)
{
    // Asking for AF_INET alone is what makes the cast to sockaddr_in below valid.
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo *found = nullptr;
    if (host.isEmpty() || ::getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found) != 0 || !found)
        return std::nullopt;
    const quint32 address = ntohl(reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr.s_addr);
    ::freeaddrinfo(found);
    return address;
}

QString ipv4Text(quint32 address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
}
} // namespace

QString SyslogText(const QByteArray &payload)
{
    const qsizetype zero = payload.indexOf('\0');
    QString text = FromUtf8OrAnsi(zero < 0 ? payload : payload.left(zero));
    StripPriority(text);
    return text;
}

// In the simple form "a:b}S9" leaves "b" after the day and time. The part up to the first colon
// goes first, so a "}S" inside it does not cut the text.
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

TSyslogReceiver::TSyslogReceiver(QObject *parent, int receiveBufferBytes)
    : QObject(parent), m_receiveBufferBytes(receiveBufferBytes)
{
    // The wake descriptor exists from the reader's construction, so one connection serves every
    // start and stop.
    connect(&m_datagramsWaiting, &QSocketNotifier::activated, this, &TSyslogReceiver::takeDatagrams);
}

TSyslogReceiver::~TSyslogReceiver()
{
    tellUnwritten(false);
}

bool TSyslogReceiver::Listening() const
{
    return m_reader.Running();
}

quint16 TSyslogReceiver::LocalPort() const
{
    return m_reader.LocalPort();
}

void TSyslogReceiver::useMonthFile(const QDate &date)
{
    // Held as the first of the month so that takeDatagrams can compare months, years included, by
    // equality.
    SyslogMonth = QDate(date.year(), date.month(), 1);
    setFile(LogFolder() + MonthlyLogName(QStringLiteral("SyslogD"), date));
}

void TSyslogReceiver::setFile(const QString &name)
{
    // The count must reach the old file before the name changes; under the same name it simply
    // goes on.
    if (name != m_file.FileName())
        tellUnwritten(true);
    m_file.SetFileName(name);
}

void TSyslogReceiver::StartSyslog()
{
    // Already bound: only the file setting is applied, and a month's file in use stays as it is.
    if (Listening()) {
        if (Config.SyslogDFile && m_file.FileName().isEmpty())
            useMonthFile(Clock::Now().date());
        else if (!Config.SyslogDFile && !m_file.FileName().isEmpty())
            setFile(QString());
        return;
    }
    const int port = Config.SyslogDPort;
    // Checked before the cast, which would turn 65537 into port 1.
    const bool inRange = port >= 0 && port <= 0xFFFF;
    const int error = inRange ? m_reader.Start(quint16(port), m_receiveBufferBytes) : EINVAL;
    // Chosen before the result is reported, so that a failed start is logged in the file too.
    if (Config.SyslogDFile)
        useMonthFile(Clock::Now().date());
    else
        setFile(QString());
    if (error != 0) {
        reportError(error,
                    inRange ? errorText(error) : QStringLiteral("SyslogDPort=%1: %2").arg(port).arg(errorText(error)));
        return;
    }
    // The reader already runs, but its queue is taken on this same thread, so no datagram is
    // judged before the modem's address is set.
    m_modem = ipv4Address(Config.IP.trimmed());
    m_foreign.clear();
    reportListening();
}

// StartSyslog reads Config, not after, so Config must hold the new values by now. It also returns
// early while bound, hence the stop first for a new port or address.
void TSyslogReceiver::SettingsChanged(const SConfig &before, const SConfig &after)
{
    if (after.SyslogDPort != before.SyslogDPort || after.IP != before.IP)
        StopSyslog();
    if (after.SyslogDFileMB != before.SyslogDFileMB)
        tellUnwritten(true); // the lines that follow fit the new bound
    if (after.SyslogDON)
        StartSyslog();
    else
        StopSyslog();
}

void TSyslogReceiver::StopSyslog()
{
    if (!Listening())
        return;
    // The join comes first, so the queue is complete when taken. The tally comes last and so
    // includes the closing line if that did not fit.
    m_reader.Stop();
    takeDatagrams(); // what arrived before the stop is still shown
    reportClosed();
    tellUnwritten(true);
}

// Without a modem address no sender matches, and only SyslogDAnySender lets datagrams in. A
// foreign sender's first datagram adds a line naming it, but its text is dropped; the cap bounds
// the set.
bool TSyslogReceiver::accepted(quint32 sender, QStringList &lines)
{
    if (Config.SyslogDAnySender || sender == m_modem)
        return true;
    if (m_foreign.size() < MaxForeignSenders && !m_foreign.contains(sender)) {
        m_foreign.insert(sender);
        lines << DateTimeText(Clock::Now()) + Msg(Msgs::SyslogForeignSender) + ipv4Text(sender);
    }
    return false;
}

void TSyslogReceiver::takeDatagrams()
{
    const ReceivedDatagrams taken = m_reader.Take();
    QStringList lines;
    for (const ReceivedDatagram &datagram : taken.datagrams) {
        if (!accepted(datagram.sender, lines))
            continue;
        // The month is that of the reading, not of this call: a batch read across midnight at a
        // month's end is split between two files.
        const QDate day = datagram.time.date();
        if (Config.SyslogDFile && QDate(day.year(), day.month(), 1) != SyslogMonth) {
            addLines(lines); // the earlier lines stay in the old month's file
            lines.clear();
            useMonthFile(day);
        }
        lines << SyslogLine(SyslogText(datagram.bytes), datagram.time, Config.SyslogSimple);
    }
    if (taken.lost > 0)
        lines << DateTimeText(Clock::Now()) + QLatin1Char(' ') + Msg(Msgs::SyslogDatagramsLost).arg(taken.lost);
    addLines(lines);
}

void TSyslogReceiver::addLines(const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    m_file.Write(withinBound(lines)); // on failure the lines are still shown
    emit LinesReceived(lines);
}

QStringList TSyslogReceiver::withinBound(const QStringList &lines)
{
    if (!m_file.IsOpen())
        return lines;
    // Widened before the shift, as 2048 MB would overflow an int.
    const qint64 bound = qint64(Config.SyslogDFileMB) << 20;
    qint64 size = m_file.Size();
    QStringList fit;
    for (const QString &line : lines) {
        size += line.size() + 2; // the code page takes a byte a character at most, then CR LF
        // After the first line left out, the later ones stay out too, so the file has no gaps.
        // With 10 bytes left, lines of 5, 4 and 1 characters need 7, 6 and 3: only the first is
        // written, though the last would still fit.
        if (m_unwritten == 0 && size <= bound)
            fit << line;
        else
            ++m_unwritten;
    }
    return fit;
}

void TSyslogReceiver::tellUnwritten(bool show)
{
    if (m_unwritten == 0)
        return;
    const QString line = DateTimeText(Clock::Now()) + QLatin1Char(' ') +
                         Msg(Msgs::SyslogFileFull).arg(Config.SyslogDFileMB).arg(m_unwritten);
    m_unwritten = 0;
    // Written directly, past the bound, since addLines would count this line as unwritten in a
    // full file.
    m_file.Write({line});
    if (show)
        emit LinesReceived({line});
}

void TSyslogReceiver::reportListening()
{
    addLines({DateTimeText(Clock::Now()) + QLatin1Char(' ') + Msg(Msgs::SyslogStart)});
}

void TSyslogReceiver::reportClosed()
{
    addLines({DateTimeText(Clock::Now()) + Msg(Msgs::SyslogStop)});
}

void TSyslogReceiver::reportError(int error, const QString &reason)
{
    QString text = reason;
    if (error == EACCES || error == EPERM)
        text += Msg(Msgs::SyslogPortPrivilege);
    addLines({DateTimeText(Clock::Now()) + Msg(Msgs::SyslogError) + text});
}
