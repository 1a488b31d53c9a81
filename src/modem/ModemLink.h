#pragma once

#include <QString>

// What the session knows of the modem; the status page, the tray icon, its menu and the toolbar
// show it.
struct SessionState {
    bool TelnetOn = false;
    bool PppoeOn = false;
    QString CurrentIP = QStringLiteral("?");
    QString Gateway;
    int ErrorCount = 0;
    QString LastError;
};

// What the session tells of its own accord, for the event timeline and the alarm rules.
struct SessionReport {
    enum class Kind {
        LoggedIn,
        LoginRefused,   // the modem answered but did not let us in (reason: why)
        NoConnection,   // no connection to the modem at login (reason: why)
        ConnectionLost, // the connection broke while logged in
        Polled,         // a status poll read the PPP interface: the session state holds it and its address
        EndedByUser,    // the user ended the session or the terminal took the modem
        PppStopByUser,  // the user is dropping PPP: its being down is no fault
    };
    Kind kind = Kind::Polled;
    QString reason;
};

// What the features (line statistics, IP accounting, user commands, terminal) need of the modem
// session. TModemSession implements it; tests fake it.
class ModemLink {
public:
    virtual ~ModemLink() = default;

    // Logged in to the modem's shell (TelnetOn).
    virtual bool LoggedIn() const = 0;
    virtual QString Prompt() const = 0; // the shell's prompt, which ends every answer

    // One command through ExecCommand with the prompt as marker; failures are reported by the
    // session (event log, error count, status page). The answer stays readable afterwards.
    virtual bool RunCommand(const QString &command, bool copyToLog) = 0;
    // The answer text collected by the last exchange, escape characters removed.
    virtual QString StrippedAnswer() const = 0;

    // A raw exchange past ExecCommand: the caller shows the answer itself.
    virtual bool WorkerConnected() const = 0;
    virtual void SendLine(const QString &command) = 0; // the line, a carriage return, a wait for the prompt armed
    virtual int WaitForPrompt() = 0;                   // WaitAnswer with the configured time-out
    // No worker connection: error count + 1, last error set, logged out, status shown.
    virtual void CountLostConnection(const QString &message) = 0;

    // The terminal borrows the modem: ends the main session (refresh timer stopped, logged out,
    // status shown, worker closed) and tells whether it was logged in; Resume logs in again.
    virtual bool SuspendSession() = 0;
    virtual void ResumeSession() = 0;
};
