#include "DynDnsClient.h"

#include "BuildConfig.h"
#include "HttpClient.h"
#include "base/AppendFile.h"
#include "base/Clock.h"
#include "base/Cp1251.h"
#include "base/DateText.h"
#include "i18n/Translator.h"
#include "log/LogFiles.h"
#include "settings/Settings.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <sys/file.h>
#include <unistd.h>

namespace {
constexpr long DefaultTimeoutSeconds = 60;

QString schemeSeparator()
{
    return QStringLiteral("://");
}

// Each value percent-encoded as UTF-8; the commas between host names stay.
QString queryValue(const QString &value)
{
    QStringList parts = value.split(QLatin1Char(','));
    for (QString &part : parts)
        part = QString::fromLatin1(QUrl::toPercentEncoding(part));
    return parts.join(QLatin1Char(','));
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The month's DynDNS log, held open for one attempt and kept from other cooperating writers.
// One that cannot be written is reported, and the attempt goes on without it.
class DynDNSLog final {
public:
    DynDNSLog()
    {
        if (!Config.LogDynDNS)
            return;
        m_path = LogFolder() + MonthlyLogName(QStringLiteral("DynDNS"), Clock::Now().date());
        m_fd = AppendFile::Open(m_path);
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(m_fd);
            m_fd = -1;
            errno = error;
        }
        if (m_fd < 0)
            ReportLogWrite(m_path, systemError());
    }
    ~DynDNSLog() { close(); }
    DynDNSLog(const DynDNSLog &) = delete;
    DynDNSLog &operator=(const DynDNSLog &) = delete;

    void write(const QString &marker, const QString &text)
    {
        if (m_fd < 0)
            return;
        if (AppendFile::Write(m_fd, ToAnsi(DateTimeText(Clock::Now()) + marker + text) + "\r\n"))
            ReportLogWrite(m_path, std::nullopt);
        else
            ReportLogWrite(m_path, systemError());
    }
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    QString m_path;
    int m_fd = -1;
};

QStringList answerLines(const QByteArray &body)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = QString::fromUtf8(body).split(lineEnd);
    if (lines.last().isEmpty())
        lines.removeLast(); // a final line end starts no line
    return lines;
}
} // namespace

QString DynDNSBaseUrl(const QString &server)
{
    QString base = server.trimmed();
    if (!base.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !base.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        base.prepend(QLatin1String("http://"));
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QString DynDNSServiceHost(const QString &server)
{
    return QUrl(DynDNSBaseUrl(server)).host();
}

DynDNSRequest BuildDynDNSRequest(const SConfig &config, const QString &currentIP)
{
    const QString base = DynDNSBaseUrl(config.Server);
    const QString pathAndQuery = QStringLiteral("/nic/update?system=dyndns&hostname=") + queryValue(config.Domain) +
                                 QStringLiteral("&myip=") + queryValue(currentIP) + QStringLiteral("&wildcard=") +
                                 (config.Wildcard ? QStringLiteral("ON") : QStringLiteral("OFF"));
    DynDNSRequest request;
    request.url = base + pathAndQuery;
    const qsizetype hostStart = base.indexOf(schemeSeparator()) + schemeSeparator().size();
    request.logUrl = base.left(hostStart) + config.User + QLatin1Char(':') +
                     QString(config.Password.size(), QLatin1Char('*')) + QLatin1Char('@') + base.mid(hostStart) +
                     pathAndQuery;
    return request;
}

DynDNSAnswer InterpretDynDNSAnswer(const QString &firstLine, const QDateTime &now)
{
    static const QRegularExpression separators(QStringLiteral("[ \t\n\r]+"));
    const QStringList words = firstLine.split(separators, Qt::SkipEmptyParts);
    const QString word = words.isEmpty() ? QString() : words.first();
    if (word == QLatin1String("good"))
        return {true, Msg(Msgs::DynDNSGood) + DateTimeText(now)};
    if (word == QLatin1String("nochg"))
        return {true, Msg(Msgs::DynDNSNoChange) + DateTimeText(now)};
    struct Failure {
        const char *word;
        const MessageText &message;
    };
    static const Failure failures[] = {
        {"badsys", Msgs::DynDNSBadRequest},   {"badagent", Msgs::DynDNSBadAgent}, {"badauth", Msgs::DynDNSBadAuth},
        {"!donator", Msgs::DynDNSNotDonator}, {"notfqdn", Msgs::DynDNSBadDomain}, {"nohost", Msgs::DynDNSBadDomain},
        {"!yours", Msgs::DynDNSBadDomain},    {"numhost", Msgs::DynDNSBadDomain}, {"abuse", Msgs::DynDNSAbuse},
        {"dnserr", Msgs::DynDNSDnsError},     {"911", Msgs::DynDNS911},
    };
    for (const Failure &failure : failures)
        if (word == QLatin1String(failure.word))
            return {false, Msg(failure.message)};
    return {};
}

DynDNSSession DynDNSSessionFor(bool telnetOn, const QString &currentIP)
{
    const bool pppoeOn =
        !currentIP.isEmpty() && currentIP.front() >= QLatin1Char('0') && currentIP.front() <= QLatin1Char('9');
    return {telnetOn, pppoeOn, currentIP};
}

TDynDNSClient::TDynDNSClient(DynDNSHost &host, SessionSource session)
    : m_host(host), m_session(std::move(session)), m_statusText(Msg(Msgs::DynDNSNone))
{
    RefreshLastText();
}

void TDynDNSClient::RefreshLastText()
{
    m_lastText = Config.LastIP.isEmpty()
                     ? QStringLiteral("?")
                     : DateTimeText(Config.LastTime) + QStringLiteral(" (") + Config.LastIP + QLatin1Char(')');
}

void TDynDNSClient::setStatus(const QString &text)
{
    m_statusText = text;
    emit TextsChanged();
}

TDynDNSClient::ButtonCheck TDynDNSClient::CheckButton(const QString &currentIP) const
{
    if (!DynDNSSettingsComplete())
        return ButtonCheck::BadSettings;
    if (currentIP.isEmpty() || currentIP == QLatin1String("0.0.0.0") || currentIP == QLatin1String("?"))
        return ButtonCheck::NoAddress;
    return currentIP == Config.LastIP ? ButtonCheck::AskRepeat : ButtonCheck::Register;
}

QString TDynDNSClient::RepeatQuestion(const QString &currentIP) const
{
    return Msg(Msgs::DynDNSRegistrationWith) + currentIP + Msg(Msgs::DynDNSAlreadyWas) +
           DateText(Config.LastTime.date()) + Msg(Msgs::DynDNSAbuseWarning);
}

void TDynDNSClient::StartManualRegistration()
{
    m_errors = 0;
    WriteMainLog(Msg(Msgs::ButtonDynDNS));
}

void TDynDNSClient::RegisterDynDNS()
{
    // Pending events may start another registration (a refresh tick); one at a time.
    if (m_busy)
        return;
    m_busy = true;
    const auto done = qScopeGuard([this] { m_busy = false; });

    setStatus(Msg(Msgs::DynDNSRequest));
    m_host.ProcessPendingEvents();
    const DynDNSSession session = m_session();
    if (!session.TelnetOn || !session.PppoeOn || !DynDNSSettingsComplete()) {
        m_host.ProcessPendingEvents();
        return;
    }
    if (Config.StopDynDNSError && m_errors == 2) {
        Config.UseDynDNS = false;
        setStatus(Msg(Msgs::DynDNSStopped));
        return;
    }
    exchange(session.CurrentIP);
    m_host.ProcessPendingEvents();
}

void TDynDNSClient::exchange(const QString &currentIP)
{
    const DynDNSRequest request = BuildDynDNSRequest(Config, currentIP);
    DynDNSLog log;
    log.write(Msg(Msgs::DynDNSRequestArrow), request.logUrl);

    const long seconds = Config.Timeout > 0 ? Config.Timeout : DefaultTimeoutSeconds;
    const HttpResult result = HttpGet({request.url, Config.User, Config.Password,
                                       QStringLiteral("Tarmon") + QLatin1String(BuildConfig::Version), seconds * 1000});
    if (result.transportError) {
        m_host.AddLog(Msg(Msgs::DynDNSError) + result.errorText);
        setStatus(Msg(Msgs::DynDNSSeeLog));
        log.write(Msg(Msgs::DynDNSErrorArrow), result.errorText);
        ++m_errors;
        return;
    }
    const QStringList lines = answerLines(result.body);
    if (lines.isEmpty()) {
        const QString noAnswer = Msg(Msgs::DynDNSNoAnswer) + DynDNSServiceHost(Config.Server);
        setStatus(noAnswer);
        log.write(noAnswer, QString());
        ++m_errors;
        return;
    }
    const QString &first = lines.first();
    m_host.AddLog(Msg(Msgs::DynDNSAnswer) + first);
    log.write(Msg(Msgs::DynDNSAnswerArrow), first);
    log.close();
    const DynDNSAnswer answer = InterpretDynDNSAnswer(first, Clock::Now());
    setStatus(answer.status.value_or(m_statusText));
    if (!answer.success) {
        ++m_errors;
        return;
    }
    StoreDynDNSRegistration(currentIP);
    RefreshLastText();
    emit TextsChanged();
    m_errors = 0;
}
