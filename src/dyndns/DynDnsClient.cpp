#include "DynDnsClient.h"

#include "BuildConfig.h"
#include "HttpClient.h"
#include "base/AppendFile.h"
#include "base/Clock.h"
#include "base/Cp1251.h"
#include "base/DateText.h"
#include "base/FileError.h"
#include "base/IniFile.h"
#include "i18n/Translator.h"
#include "log/LogFiles.h"
#include "settings/Settings.h"

#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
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
    // The split comes first because toPercentEncoding would turn a comma into %2C, and the service
    // could no longer see separate host names.
    QStringList parts = value.split(QLatin1Char(','));
    for (QString &part : parts)
        part = QString::fromLatin1(QUrl::toPercentEncoding(part));
    return parts.join(QLatin1Char(','));
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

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
        // LOCK_NB makes a busy log fail at once instead of blocking the registration until the
        // other writer is done.
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            // close() may overwrite errno, so the reason flock failed is kept and put back for
            // systemError() below.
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
        // With logging off, the file not opened or the log closed, m_fd is -1 and writing does
        // nothing, so callers need no check of their own.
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
        // The -1 makes a second close() harmless: exchange() closes early and the destructor calls
        // it again.
        m_fd = -1;
    }

private:
    QString m_path;
    int m_fd = -1;
};

namespace {
// The answer's lines; a blank line (a final line end, an empty body) is none.
QStringList answerLines(const QByteArray &body)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = QString::fromUtf8(body).split(lineEnd);
    lines.removeIf([](const QString &line) { return line.trimmed().isEmpty(); });
    return lines;
}

QString firstWord(const QString &line)
{
    static const QRegularExpression separators(QStringLiteral("[ \t\n\r]+"));
    const QStringList words = line.split(separators, Qt::SkipEmptyParts);
    return words.isEmpty() ? QString() : words.first();
}

bool isOneOf(const QString &code, std::initializer_list<const char *> codes)
{
    // The comparison is exact and case-sensitive: "Good" does not match "good".
    return std::any_of(codes.begin(), codes.end(), [&code](const char *c) { return code == QLatin1String(c); });
}

// Codes about the account, the client or the service rather than one host: one line may answer
// every host.
bool isWideCode(const QString &code)
{
    return isOneOf(code, {"badauth", "!donator", "badagent", "badsys", "numhost", "dnserr", "911"});
}

constexpr qint64 MsPerMinute = 60 * 1000;

// [DynDNS] StoppedBy written at once, like StoreDynDNSRegistration; an INI file that cannot be
// written leaves the stop in memory for this run, and the event log says so.
void storeStoppedBy(DynDNSHost &host, const QString &code)
{
    // The FileError is caught here so that a failed write cannot cut short stop() or resume(),
    // which still have signals to emit. An empty code clears the stored stop.
    try {
        IniFile ini(ConfigPath());
        ini.WriteString(QStringLiteral("DynDNS"), QStringLiteral("StoppedBy"), code);
    } catch (const FileError &error) {
        host.AddLog(Msg(Msgs::DynDNSStopNotStored).arg(QString::fromUtf8(error.what())));
    }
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
    const QString word = firstWord(firstLine);
    if (word == QLatin1String("good"))
        return {true, Msg(Msgs::DynDNSGood) + DateTimeText(now)};
    if (word == QLatin1String("nochg"))
        return {true, Msg(Msgs::DynDNSNoChange) + DateTimeText(now)};
    // The table refers to message entries, not finished texts, so Msg() runs at each call and a
    // static table does not freeze the language.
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
    // An unknown or empty first word gives no success and no status, and the caller then chooses
    // what to show.
    return {};
}

QStringList DynDNSHosts(const QString &domain)
{
    // Empty entries are kept, so the positions still match the answer lines, and even an empty
    // domain gives a list of one.
    QStringList hosts = domain.split(QLatin1Char(','));
    for (QString &host : hosts)
        host = host.trimmed();
    return hosts;
}

DynDNSMark DynDNSMarkOf(const QString &code)
{
    if (isOneOf(code, {"good", "nochg"}))
        return DynDNSMark::Registered;
    if (isOneOf(code, {"badauth", "!donator", "notfqdn", "nohost", "!yours", "numhost", "abuse", "badagent", "badsys"}))
        return DynDNSMark::Stop;
    if (isOneOf(code, {"911", "dnserr"}))
        return DynDNSMark::Wait;
    // Anything unrecognised, such as the first word of an HTML page, is treated as a passing
    // failure and tried again rather than as a refusal.
    return DynDNSMark::Retry;
}

QVector<DynDNSHostResult> DynDNSHostResults(const QStringList &hosts, const QStringList &lines)
{
    // Blank lines are dropped before counting, since one of them would shift every later line to
    // the wrong host.
    QStringList answered = lines;
    answered.removeIf([](const QString &line) { return line.trimmed().isEmpty(); });
    const bool oneForAll = answered.size() == 1 && isWideCode(firstWord(answered.first()));
    QVector<DynDNSHostResult> results;
    for (qsizetype k = 0; k < hosts.size(); ++k) {
        DynDNSHostResult result{hosts[k], k < answered.size() ? answered[k] : QString(), {}, DynDNSMark::Retry};
        if (oneForAll)
            result.line = answered.first();
        result.code = firstWord(result.line);
        if (!result.line.isEmpty())
            result.mark = DynDNSMarkOf(result.code);
        results.append(result);
    }
    return results;
}

DynDNSMark DynDNSOutcome(const QVector<DynDNSHostResult> &results)
{
    // Without this check an empty list would fall through to Registered, as no failing mark would
    // be found.
    if (results.isEmpty())
        return DynDNSMark::Retry;
    const auto has = [&results](DynDNSMark mark) {
        return std::any_of(results.begin(), results.end(),
                           [mark](const DynDNSHostResult &result) { return result.mark == mark; });
    };
    // The order of this list is the precedence: one refused host outweighs registered or waiting
    // ones, because repeating the request would repeat the refused name too.
    for (DynDNSMark mark : {DynDNSMark::Stop, DynDNSMark::Wait, DynDNSMark::Retry})
        if (has(mark))
            return mark;
    return DynDNSMark::Registered;
}

int DynDNSRetryMinutes(int failuresInRow)
{
    // The clamp keeps the shift within 0 to 5. Failures 1 to 5 give 1, 2, 4, 8 and 16 minutes;
    // from the sixth on, 32 is cut to 30.
    const int doublings = std::clamp(failuresInRow - 1, 0, 5);
    return std::min(1 << doublings, DynDNSProviderWaitMinutes);
}

QString DynDNSStopAdvice(const QString &code)
{
    if (code == QLatin1String("badauth"))
        return Msg(Msgs::DynDNSAdviceAuth);
    if (isOneOf(code, {"notfqdn", "nohost", "!yours"}))
        return Msg(Msgs::DynDNSAdviceHosts);
    if (code == QLatin1String("!donator"))
        return Msg(Msgs::DynDNSAdviceDonator);
    if (code == QLatin1String("numhost"))
        return Msg(Msgs::DynDNSAdviceNumHost);
    if (code == QLatin1String("abuse"))
        return Msg(Msgs::DynDNSAdviceAbuse);
    return Msg(Msgs::DynDNSAdviceClient); // badagent, badsys, and a code written into the file by hand
}

bool DynDNSRefreshDue(const QString &currentIP, const QDateTime &now)
{
    // A changed address is never a refresh. With RefreshDays 28 and a last registration on 1 March
    // at 10:00, the refresh is due from 29 March at 10:00.
    return Config.RefreshDays > 0 && !currentIP.isEmpty() && currentIP == Config.LastIP && Config.LastTime.isValid() &&
           now >= Config.LastTime.addDays(Config.RefreshDays);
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

TDynDNSClient::~TDynDNSClient() = default;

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
    // m_retries is left alone, so if this attempt also fails without a usable answer, the next
    // wait is longer than the last one.
    m_errors = 0;
    resume();
    m_holdUntilMs = -1; // the user asks for this attempt, whatever the provider said before
    m_waitCode.clear();
    emit TextsChanged();
    WriteMainLog(Msg(Msgs::ButtonDynDNS));
}

void TDynDNSClient::SettingsConfirmed()
{
    m_errors = 0;
    resume();
    // m_waitCode tells the two waits apart: it is empty for a retry wait and holds 911 or dnserr
    // for the provider's.
    if (m_waitCode.isEmpty()) { // corrected settings may reach the service; its own wait stands
        m_holdUntilMs = -1;
        m_retries = 0;
    }
    emit TextsChanged();
}

QString TDynDNSClient::StoppedBy() const
{
    return Config.StoppedBy;
}

std::optional<QDateTime> TDynDNSClient::NextAutomaticAttempt() const
{
    // The boot clock decides whether the wait is over, so setting the wall clock neither shortens
    // nor extends it. m_holdUntil is for display.
    if (m_holdUntilMs < 0 || Clock::MillisecondsSinceBoot() >= m_holdUntilMs)
        return std::nullopt;
    return m_holdUntil;
}

QString TDynDNSClient::DynDNSHoldText() const
{
    // A stop is shown before any wait, because it has no end time and needs the user to act.
    if (!Config.StoppedBy.isEmpty())
        return Msg(Msgs::DynDNSStoppedBy).arg(Config.StoppedBy, DynDNSStopAdvice(Config.StoppedBy));
    const std::optional<QDateTime> next = NextAutomaticAttempt();
    if (!next)
        return {};
    return m_waitCode.isEmpty() ? Msg(Msgs::DynDNSRetryWait).arg(DateTimeText(*next))
                                : Msg(Msgs::DynDNSProviderWait).arg(m_waitCode, DateTimeText(*next));
}

bool TDynDNSClient::held() const
{
    return !Config.StoppedBy.isEmpty() || NextAutomaticAttempt().has_value();
}

void TDynDNSClient::RegisterDynDNS()
{
    // A refresh tick while the answer is awaited; one at a time.
    if (m_call)
        return;
    // Stopped or waiting: the status and the page keep saying why.
    if (held())
        return;

    setStatus(Msg(Msgs::DynDNSRequest));
    const DynDNSSession session = m_session();
    if (!session.TelnetOn || !session.PppoeOn || !DynDNSSettingsComplete())
        return;
    if (Config.StopDynDNSError && m_errors == 2) {
        Config.UseDynDNS = false;
        setStatus(Msg(Msgs::DynDNSStopped));
        return;
    }
    exchange(session.CurrentIP);
}

void TDynDNSClient::Abandon()
{
    m_call.reset();
    m_log.reset();
}

void TDynDNSClient::AddressPolled()
{
    const QString address = m_session().CurrentIP;
    if (address != QLatin1String("0.0.0.0") && Config.UseDynDNS && DynDNSSettingsComplete() && address != Config.LastIP)
        RegisterDynDNS();
    else
        refreshIfDue();
}

// An unchanged address, registered again before the service forgets it.
void TDynDNSClient::refreshIfDue()
{
    if (m_call || !Config.UseDynDNS || !DynDNSSettingsComplete() || held())
        return;
    const DynDNSSession session = m_session();
    const QDateTime now = Clock::Now();
    if (!session.TelnetOn || !session.PppoeOn || !DynDNSRefreshDue(session.CurrentIP, now))
        return;
    m_host.AddLog(Msg(Msgs::DynDNSRefreshing).arg(Config.LastTime.daysTo(now)));
    RegisterDynDNS();
}

// The answer is taken as the request asked it: hosts and service as they were when it was sent.
void TDynDNSClient::exchange(const QString &currentIP)
{
    const DynDNSRequest request = BuildDynDNSRequest(Config, currentIP);
    m_log = std::make_unique<DynDNSLog>();
    m_log->write(Msg(Msgs::DynDNSRequestArrow), request.logUrl);
    m_results.clear();
    m_requestIP = currentIP;
    m_requestHosts = DynDNSHosts(Config.Domain);
    m_serviceHost = DynDNSServiceHost(Config.Server);

    const long seconds = Config.Timeout > 0 ? Config.Timeout : DefaultTimeoutSeconds;
    m_call = std::make_unique<HttpCall>(HttpRequest{request.url, Config.User, Config.Password,
                                                    QStringLiteral("Tarmon") + QLatin1String(BuildConfig::Version),
                                                    seconds * 1000});
    connect(m_call.get(), &HttpCall::Finished, this, &TDynDNSClient::exchanged);
}

void TDynDNSClient::exchanged(const HttpResult &result)
{
    m_call.release()->deleteLater(); // it is emitting this answer
    const std::unique_ptr<DynDNSLog> log = std::move(m_log);
    if (result.transportError) {
        m_host.AddLog(Msg(Msgs::DynDNSError) + result.errorText);
        setStatus(Msg(Msgs::DynDNSSeeLog));
        log->write(Msg(Msgs::DynDNSErrorArrow), result.errorText);
        ++m_errors;
        retryLater();
        return;
    }
    const QStringList lines = answerLines(result.body);
    if (lines.isEmpty()) {
        const QString noAnswer = Msg(Msgs::DynDNSNoAnswer) + m_serviceHost;
        setStatus(noAnswer);
        log->write(noAnswer, QString());
        ++m_errors;
        retryLater();
        return;
    }
    m_results = DynDNSHostResults(m_requestHosts, lines);
    const bool several = m_requestHosts.size() > 1;
    for (const DynDNSHostResult &host : std::as_const(m_results))
        m_host.AddLog(Msg(Msgs::DynDNSAnswer) + (several ? host.host + QStringLiteral(": ") : QString()) +
                      (host.line.isEmpty() ? Msg(Msgs::DynDNSNoHostAnswer) : host.line));
    for (const QString &line : lines.first(std::min(lines.size(), m_requestHosts.size())))
        log->write(Msg(Msgs::DynDNSAnswerArrow), line);
    log->close();
    answered(m_requestIP, several);
}

void TDynDNSClient::answered(const QString &currentIP, bool severalHosts)
{
    const QDateTime now = Clock::Now();
    const DynDNSMark outcome = DynDNSOutcome(m_results);
    const auto failing = std::find_if(m_results.cbegin(), m_results.cend(), [](const DynDNSHostResult &result) {
        return result.mark != DynDNSMark::Registered;
    });
    // The status describes the first failing host in Domain order, which need not be the one that
    // decides the outcome. With a at 911 and b at nohost, the text is about a, yet nohost stops
    // the updates.
    if (failing == m_results.cend()) {
        setStatus(InterpretDynDNSAnswer(m_results.first().line, now).status.value_or(m_statusText));
    } else {
        // An unknown word leaves the request text in place, as a single host's answer always did.
        QString text = failing->line.isEmpty()
                           ? Msg(Msgs::DynDNSNoHostAnswer)
                           : InterpretDynDNSAnswer(failing->line, now).status.value_or(m_statusText);
        if (severalHosts)
            text += QStringLiteral(" (") + failing->host + QLatin1Char(')');
        setStatus(text);
    }
    for (const DynDNSHostResult &host : std::as_const(m_results))
        emit HostAnswered(host.host, host.code, host.mark == DynDNSMark::Stop);

    // find_if is dereferenced without a check, so ask just for the mark that DynDNSOutcome
    // returned: a Stop or Wait outcome means some result carries it.
    const auto codeOf = [this](DynDNSMark mark) {
        return std::find_if(m_results.cbegin(), m_results.cend(),
                            [mark](const DynDNSHostResult &result) { return result.mark == mark; })
            ->code;
    };
    switch (outcome) {
    case DynDNSMark::Registered:
        // RefreshLastText reads LastIP and LastTime from Config, so it has to follow the store.
        // The later TextsChanged is needed because setStatus emitted its own before these texts
        // changed.
        StoreDynDNSRegistration(currentIP);
        RefreshLastText();
        m_errors = 0;
        m_retries = 0;
        m_holdUntilMs = -1;
        m_waitCode.clear();
        emit TextsChanged();
        return;
    case DynDNSMark::Stop:
        ++m_errors;
        stop(codeOf(DynDNSMark::Stop));
        return;
    case DynDNSMark::Wait:
        ++m_errors;
        hold(DynDNSProviderWaitMinutes, codeOf(DynDNSMark::Wait));
        return;
    case DynDNSMark::Retry:
        ++m_errors;
        retryLater();
        return;
    }
}

void TDynDNSClient::hold(int minutes, const QString &waitCode)
{
    // Both clocks are set together: the boot time is what held() tests, the wall time is what the
    // page prints. 30 minutes are 1800000 ms.
    m_holdUntilMs = Clock::MillisecondsSinceBoot() + minutes * MsPerMinute;
    m_holdUntil = Clock::Now().addSecs(qint64(minutes) * 60);
    m_waitCode = waitCode;
    emit TextsChanged();
}

void TDynDNSClient::retryLater()
{
    // Counted before the wait is worked out, so the first failure passes 1 and waits one minute.
    ++m_retries;
    hold(DynDNSRetryMinutes(m_retries), QString());
}

void TDynDNSClient::stop(const QString &code)
{
    // Set in memory first, so held() blocks further attempts even when the INI file cannot be
    // written.
    Config.StoppedBy = code;
    m_holdUntilMs = -1; // the stop outranks any wait
    m_waitCode.clear();
    storeStoppedBy(m_host, code);
    m_host.AddLog(Msg(Msgs::DynDNSUpdatesStopped).arg(code));
    emit UpdatesStopped(code);
    emit TextsChanged();
}

void TDynDNSClient::resume()
{
    // With no stop in force there is no INI write, log line or signal, so both callers can call
    // this unconditionally.
    if (Config.StoppedBy.isEmpty())
        return;
    Config.StoppedBy.clear();
    storeStoppedBy(m_host, QString());
    m_host.AddLog(Msg(Msgs::DynDNSUpdatesResumed));
    emit UpdatesResumed();
}
