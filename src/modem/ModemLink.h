#pragma once

#include <QString>

// What the features (line statistics, IP accounting, user commands, terminal) need of the modem
// session. TModemSession implements it; tests fake it.
class ModemLink {
public:
    virtual ~ModemLink() = default;

    // Logged in to the modem's shell (TelnetOn).
    virtual bool LoggedIn() const = 0;
    virtual QString Prompt() const = 0; // PromptMarker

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
