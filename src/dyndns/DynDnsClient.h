#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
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
    virtual void ProcessPendingEvents() = 0; // lets the window repaint before and after blocking
    virtual void AddLog(const QString &text) = 0;
};

// Registration of the WAN address with the DynDNS update interface, its status texts and
// its count of failures in a row. Blocks the calling thread for the HTTP exchange.
class TDynDNSClient final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TDynDNSClient)
public:
    using SessionSource = std::function<DynDNSSession()>;
    TDynDNSClient(DynDNSHost &host, SessionSource session);

    // One attempt for the session's CurrentIP; a DynDNS log that cannot be written is reported
    // (ReportLogWrite) and the attempt goes on without it.
    void RegisterDynDNS();

    enum class ButtonCheck { BadSettings, NoAddress, AskRepeat, Register };
    ButtonCheck CheckButton(const QString &currentIP) const;
    QString RepeatQuestion(const QString &currentIP) const; // messages 132 to 134
    void StartManualRegistration();                         // count to 0, main log line

    void SettingsConfirmed() { m_errors = 0; }
    void RefreshLastText(); // from Config.LastIP and Config.LastTime

    int DynDNSErrors() const { return m_errors; }
    QString DynDNSStatusText() const { return m_statusText; }
    QString DynDNSLastText() const { return m_lastText; }

signals:
    void TextsChanged(); // the status or the last registration text

private:
    void setStatus(const QString &text);
    void exchange(const QString &currentIP);

    DynDNSHost &m_host;
    SessionSource m_session;
    int m_errors = 0;
    QString m_statusText;
    QString m_lastText;
    bool m_busy = false;
};
