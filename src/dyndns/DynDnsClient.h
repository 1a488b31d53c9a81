#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

struct SConfig;

// One GET of the update protocol.
struct DynDNSRequest {
    QString url;    // carries no credentials
    QString logUrl; // as written to the DynDNS log: user and the password as "*" in the URL
};

// The update service from [DynDNS] Server: a bare host means "http://host".
QString DynDNSBaseUrl(const QString &server);
QString DynDNSServiceHost(const QString &server); // the host name that ends message 142
DynDNSRequest BuildDynDNSRequest(const SConfig &config, const QString &currentIP);

// What the first line of an answer means.
struct DynDNSAnswer {
    bool success = false;
    std::optional<QString> status; // nothing for a first word not in the table
};
DynDNSAnswer InterpretDynDNSAnswer(const QString &firstLine, const QDateTime &now);

// The host names of [DynDNS] Domain (comma separated, trimmed), in the order the request sends them.
QStringList DynDNSHosts(const QString &domain);

// What an answer code means for automatic registration.
enum class DynDNSMark {
    Registered, // good, nochg
    Stop,       // badauth, !donator, notfqdn, nohost, !yours, numhost, abuse, badagent, badsys
    Wait,       // 911, dnserr: the provider's trouble, DynDNSProviderWaitMinutes
    Retry,      // an unknown word or no line for the host: DynDNSRetryMinutes
};
DynDNSMark DynDNSMarkOf(const QString &code);

// One host's part of an answer.
struct DynDNSHostResult {
    QString host;
    QString line; // the answer line for the host; empty when the answer had none for it
    QString code; // the line's first word
    DynDNSMark mark = DynDNSMark::Retry;
};
// Line k answers host k. An account- or system-wide code (badauth, !donator, badagent, badsys,
// numhost, dnserr, 911) that comes as the only line answers every host; hosts beyond the lines
// have no answer (Retry). Blank lines are no lines.
QVector<DynDNSHostResult> DynDNSHostResults(const QStringList &hosts, const QStringList &lines);
// What the attempt as a whole means: Stop before Wait before Retry; Registered only when every
// host is.
DynDNSMark DynDNSOutcome(const QVector<DynDNSHostResult> &results);

inline constexpr int DynDNSProviderWaitMinutes = 30;
// The wait after the n-th provider failure in a row (n >= 1): 1, 2, 4, ... minutes, at most 30.
int DynDNSRetryMinutes(int failuresInRow);
// What to do about a code that stopped automatic registration (messages 701 to 706).
QString DynDNSStopAdvice(const QString &code);

// Whether the keep-alive registration of an unchanged address is due: currentIP is Config.LastIP
// and Config.RefreshDays (not 0) days have passed since Config.LastTime.
bool DynDNSRefreshDue(const QString &currentIP, const QDateTime &now);

// The modem session's state a registration looks at.
struct DynDNSSession {
    bool TelnetOn = false;
    bool PppoeOn = false;
    QString CurrentIP;
};
// The session as the status poll leaves it: PPPoE is up when the current address is one.
DynDNSSession DynDNSSessionFor(bool telnetOn, const QString &currentIP);

// What the client needs of the window.
class DynDNSHost {
public:
    virtual ~DynDNSHost() = default;
    virtual void AddLog(const QString &text) = 0;
};

class HttpCall;
struct HttpResult;
class DynDNSLog;

// Registration of the WAN address with the DynDNS update interface, its status texts and
// its count of failures in a row. The HTTP exchange runs on a thread of its own; its answer is
// handled when it comes, and one attempt runs at a time.
//
// Automatic registrations (AddressPolled) follow the provider's rules: a Stop code ends them
// until SettingsConfirmed or the manual button (kept in [DynDNS] StoppedBy across restarts), 911
// and dnserr hold them for 30 minutes, a failure without a usable answer for 1, 2, 4, ... 30
// minutes. The manual button (StartManualRegistration, then RegisterDynDNS) lifts every hold first.
class TDynDNSClient final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TDynDNSClient)
public:
    using SessionSource = std::function<DynDNSSession()>;
    TDynDNSClient(DynDNSHost &host, SessionSource session);
    ~TDynDNSClient() override;

    // One attempt for the session's CurrentIP, unless automatic registration is stopped or held;
    // a DynDNS log that cannot be written is reported (ReportLogWrite) and the attempt goes on.
    void RegisterDynDNS();
    // Call it after every status poll. With automatic registration on and its settings complete,
    // an address other than Config.LastIP (and not 0.0.0.0) is registered; the keep-alive
    // registers an unchanged one again once DynDNSRefreshDue says so.
    void AddressPolled();

    enum class ButtonCheck { BadSettings, NoAddress, AskRepeat, Register };
    ButtonCheck CheckButton(const QString &currentIP) const;
    QString RepeatQuestion(const QString &currentIP) const; // messages 132 to 134
    void StartManualRegistration();                         // count to 0, holds lifted, main log line

    // The settings dialog closed with OK (after it saved): the count to 0, a stop and the retry
    // wait lifted; a provider's 911/dnserr wait stays.
    void SettingsConfirmed();
    void RefreshLastText(); // from Config.LastIP and Config.LastTime

    bool Busy() const { return bool(m_call); } // an attempt waits for its answer
    void Abandon();                            // the program ends: an attempt still waiting is dropped unanswered

    int DynDNSErrors() const { return m_errors; }
    QString DynDNSStatusText() const { return m_statusText; }
    QString DynDNSLastText() const { return m_lastText; }
    // Each host of the last answer of this run with its result; empty before the first answer.
    const QVector<DynDNSHostResult> &HostResults() const { return m_results; }
    // The code that stopped automatic registration (Config.StoppedBy); empty while not stopped.
    QString StoppedBy() const;
    // When the next automatic attempt may start, while a wait holds it.
    std::optional<QDateTime> NextAutomaticAttempt() const;
    // What holds automatic registration and what to do (messages 700, 707, 708); empty when
    // nothing does. In the current language.
    QString DynDNSHoldText() const;

signals:
    void TextsChanged(); // the status, the last registration, the host results or the hold text
    // One per host of every answer, in the order of Domain. code is the first word of the host's
    // line, empty when the answer had no line for it; refused: the code stops automatic
    // registration (DynDNSMark::Stop).
    void HostAnswered(const QString &host, const QString &code, bool refused);
    void UpdatesStopped(const QString &code); // a Stop code ended automatic registration
    void UpdatesResumed();                    // the stop was lifted (settings confirmed, manual button)

private:
    void refreshIfDue();
    void setStatus(const QString &text);
    void exchange(const QString &currentIP);
    void exchanged(const HttpResult &result);
    void answered(const QString &currentIP, bool severalHosts); // m_results decide
    void hold(int minutes, const QString &waitCode);            // waitCode empty: a retry wait
    void retryLater();
    void stop(const QString &code);
    void resume();
    bool held() const;

    DynDNSHost &m_host;
    SessionSource m_session;
    int m_errors = 0;
    QString m_statusText;
    QString m_lastText;
    // The attempt under way: its call, the log held open for it, and what it asked.
    std::unique_ptr<HttpCall> m_call;
    std::unique_ptr<DynDNSLog> m_log;
    QString m_requestIP;
    QStringList m_requestHosts;
    QString m_serviceHost;
    QVector<DynDNSHostResult> m_results;
    int m_retries = 0;         // failures in a row without a usable answer
    qint64 m_holdUntilMs = -1; // boot time before which no automatic attempt starts; -1: none
    QDateTime m_holdUntil;     // the same moment on the wall clock, for the page
    QString m_waitCode;        // 911 or dnserr while the provider's wait holds; empty for a retry wait
};
