#pragma once

#include "Ar7Shell.h"
#include "ModemLink.h"
#include "StatusLook.h"

#include <QString>
#include <functional>
#include <memory>

class TTelnetThread;

// What the modem session shows: the main window, or nothing in a program without one.
class SessionDisplay {
public:
    virtual ~SessionDisplay() = default;
    virtual void ShowStatus(const StatusLook &look) = 0;
    virtual void UpdateButtons(const ButtonStates &buttons) = 0;
    virtual void AddLog(const QString &text) = 0;           // time-stamped line on the log page
    virtual void AddLogLines(const QStringList &lines) = 0; // a modem's answer as it came, in one update
    virtual void ShowStatusPage() = 0;
    virtual void SetWaitCursor(bool on) = 0;
};

// What the modem session needs of the program around it: where it tells what it found, and the poll timer.
class SessionControl {
public:
    virtual ~SessionControl() = default;
    virtual void SessionReported(const SessionReport &) {}
    virtual void LoginStarting() {} // every login attempt, before it connects
    // An action that needs the modem did not start: its address, login or password is not set.
    virtual void ModemSettingsMissing() = 0;
    virtual bool RefreshTimerEnabled() const = 0;
    virtual void SetRefreshTimerEnabled(bool enabled) = 0;
    virtual void SetRefreshInterval(int milliseconds) = 0;
};

// Both in one object, as test doubles have it.
class SessionHost : public SessionDisplay, public SessionControl {};

// The main window's side of the modem session: login, command exchange, status poll and the
// PPPoE and session controls. Runs on the user-interface thread and blocks it while it waits.
class TModemSession final : public ModemLink, private SessionState {
public:
    using SleepFunction = std::function<void(int milliseconds)>;
    // Every pause of the session goes through sleep; tests shorten it.
    TModemSession(SessionDisplay &display, SessionControl &control, SleepFunction sleep = defaultSleep);
    explicit TModemSession(SessionHost &host, SleepFunction sleep = defaultSleep);
    ~TModemSession() override;
    TModemSession(const TModemSession &) = delete;
    TModemSession &operator=(const TModemSession &) = delete;

    static void defaultSleep(int milliseconds);

    const SessionState &State() const { return *this; }
    bool HasWorker() const { return bool(Telnet); }
    QString RawAnswer() const; // the worker's answer as received

    bool FirstLogin = true;
    QString DialCommand = Ar7Shell::Dial;
    QString DropCommand = Ar7Shell::Drop;

    // DialCommand and DropCommand take the settings that are not empty; after the settings
    // dialog with a carriage return, so the modem also receives an empty line.
    void SetCommandsFromConfig(bool afterSettingsDialog);

    // How long to wait before the first login of a run, so the network can come up after a
    // boot with automatic start; asking again, or after a login, gives 0.
    int StartupPauseMs();
    void Login();
    bool ExecCommand(const QString &command, const QString &marker, bool copyToLog);
    void LogAnswer();
    void PollStatus();
    void ShowStatus();
    void UpdateButtons();

    void Refresh();       // refresh button and timer tick
    void Connect();       // TelnetButOn
    void EndSession();    // TelnetButOff
    void StartPPPoE();    // PPPoEButOn, PPPoEMenuStart
    void StopPPPoE();     // PPPoeButOff, PPPoEMenuEnd
    void DialOnStartUp(); // the start exchange with the refresh timer paused, no button message
    void HangUpOnEnd();   // shutdown: the optional drop, then the state is cleared
    void CloseWorker();   // closes the worker and waits for its thread

    // ModemLink
    bool LoggedIn() const override { return TelnetOn; }
    QString Prompt() const override { return m_promptMarker; }
    bool RunCommand(const QString &command, bool copyToLog) override;
    QString StrippedAnswer() const override;
    bool WorkerConnected() const override;
    void SendLine(const QString &command) override;
    int WaitForPrompt() override;
    void CountLostConnection(const QString &message) override;
    bool SuspendSession() override;
    void ResumeSession() override;

private:
    class PausedRefreshTimer;
    class WaitCursor;

    bool settingsReady();
    void ResetState();
    void PPPoEExchange(const QString &command, bool wantUp);
    void report(SessionReport::Kind kind, const QString &reason);
    QString withoutPassword(const QString &text) const;
    int timeoutMs() const;

    SessionDisplay &m_display;
    SessionControl &m_control;
    SleepFunction Sleep;
    const QString m_promptMarker = QStringLiteral("#"); // the end of every answer of the BusyBox shell
    std::unique_ptr<TTelnetThread> Telnet;
};
