/*
 * Runs the telnet session with the modem: login, commands, status polls and the dialling or
 * dropping of PPP. Each exchange sends text to one worker and blocks until a marker appears or the
 * time-out passes. Login replaces the worker and sets TelnetOn, ExecCommand is the common way to
 * run a command, and PollStatus turns an ifconfig answer into PppoeOn, CurrentIP and Gateway. The
 * outcome goes to the display as log and status, and to the control as timer changes and reports.
 * State is changed before it is shown or reported, so listeners see the new values.
 */
#include "ModemSession.h"

#include "IfconfigAnswer.h"
#include "TelnetThread.h"
#include "base/Clock.h"
#include "base/DateText.h"
#include "base/TextUtils.h"
#include "i18n/Translator.h"
#include "log/LogFiles.h"
#include "settings/Settings.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <utility>

namespace {
// Five minutes; a later login no longer counts as part of the system start.
constexpr qint64 FreshBootMs = 300000;
} // namespace

// Disables the refresh timer and restores its former state when the scope ends.
class TModemSession::PausedRefreshTimer {
public:
    // The old state is read in the initialiser list, before the body switches the timer off. A
    // timer that was already off therefore stays off afterwards.
    explicit PausedRefreshTimer(SessionControl &control)
        : m_control(control), m_wasEnabled(control.RefreshTimerEnabled())
    {
        m_control.SetRefreshTimerEnabled(false);
    }
    ~PausedRefreshTimer() { m_control.SetRefreshTimerEnabled(m_wasEnabled); }

private:
    SessionControl &m_control;
    bool m_wasEnabled;
};

// Shows the wait cursor for as long as the object lives, so every return path of a method takes it
// away again.
class TModemSession::WaitCursor {
public:
    explicit WaitCursor(SessionDisplay &display) : m_display(display) { m_display.SetWaitCursor(true); }
    ~WaitCursor() { m_display.SetWaitCursor(false); }

private:
    SessionDisplay &m_display;
};

// Blocks the calling thread.
void TModemSession::defaultSleep(int milliseconds)
{
    QThread::msleep(ulong(milliseconds));
}

TModemSession::TModemSession(SessionDisplay &display, SessionControl &control, SleepFunction sleep)
    : m_display(display), m_control(control), Sleep(std::move(sleep))
{
    SetCommandsFromConfig(false);
}

// One host object serves as both display and control.
TModemSession::TModemSession(SessionHost &host, SleepFunction sleep) : TModemSession(host, host, std::move(sleep)) {}

TModemSession::~TModemSession() = default;

// An empty setting leaves the command as it was instead of clearing it.
void TModemSession::SetCommandsFromConfig(bool afterSettingsDialog)
{
    const QString suffix = afterSettingsDialog ? QStringLiteral("\r") : QString();
    if (!Config.DevDialCMD.isEmpty())
        DialCommand = Config.DevDialCMD + suffix;
    if (!Config.PoeDropCMD.isEmpty())
        DropCommand = Config.PoeDropCMD + suffix;
}

int TModemSession::timeoutMs() const
{
    // The setting is in seconds, the waits take milliseconds.
    return Config.TelnetTimeOut * 1000;
}

// LastError and Gateway are not touched.
void TModemSession::ResetState()
{
    TelnetOn = false;
    PppoeOn = false;
    CurrentIP = QStringLiteral("?");
    ErrorCount = 0;
}

// The modem does not echo the password; should one ever do, it stays out of the log.
QString TModemSession::withoutPassword(const QString &text) const
{
    if (Config.Pass.isEmpty())
        return text;
    // Works on a copy, and the mask is as long as the password.
    return QString(text).replace(Config.Pass, QString(Config.Pass.size(), QLatin1Char('*')));
}

// Gives a pause at most once. The flag is used up by the first call even if the other conditions
// fail, and Login clears it as well. With StartupPause at 30, a first automatic login two minutes
// after boot gives 30000, and a second call gives 0.
int TModemSession::StartupPauseMs()
{
    const bool first = std::exchange(FirstLogin, false);
    const bool pause = first && Config.AutoWin && Config.AutoTelnet && ModemSettingsComplete() &&
                       Clock::MillisecondsSinceBoot() < FreshBootMs;
    return pause ? Config.StartupPause * 1000 : 0;
}

// Goes through login prompt, user name, password and first shell prompt. There is no return value:
// success shows as TelnetOn and a LoggedIn report, and each failure branch reports its own reason.
void TModemSession::Login()
{
    m_control.LoginStarting();
    ResetState();
    // Stays off during the dialogue and is switched on again only after success. A QueryTime of 0
    // means no periodic polling, so the timer then remains off.
    m_control.SetRefreshTimerEnabled(false);
    if (Config.QueryTime != 0)
        m_control.SetRefreshInterval(Config.QueryTime * 1000);

    CloseWorker();
    Telnet = std::make_unique<TTelnetThread>();
    Telnet->Open(Config.IP, QString::number(Config.Port), QStringLiteral("login"));
    Sleep(100);
    FirstLogin = false;
    m_display.AddLog(Msg(Msgs::ConnectStart));
    WriteMainLog(Msg(Msgs::ConnectStart));

    // 0 means that "login" did not appear in time. The connection state then tells a modem that
    // answered differently from one that was not reached.
    if (Telnet->WaitAnswer(timeoutMs()) == 0) {
        if (Telnet->IsConnected()) {
            m_display.AddLog(Msg(Msgs::LoginUnrecognized) + withoutPassword(StrippedAnswer()));
            Telnet->Close();
            report(SessionReport::Kind::LoginRefused, Msg(Msgs::LoginUnrecognized).trimmed());
        } else {
            ErrorCount = 1;
            LastError = Msg(Msgs::NoConnection);
            m_display.AddLog(LastError);
            report(SessionReport::Kind::NoConnection, LastError);
        }
        ShowStatus();
        return;
    }

    // The wait returns 1 for the first marker and 2 for the second. The initial letter is left out
    // of "assword" so that either case matches.
    Telnet->SendCommand2(Config.Login, QStringLiteral("failed"), QStringLiteral("assword"));
    if (Telnet->WaitAnswer(timeoutMs()) == 1) {
        m_display.AddLog(Msg(Msgs::WrongLogin));
        WriteMainLog(Msg(Msgs::WrongLogin));
        Telnet->Close();
        report(SessionReport::Kind::LoginRefused, Msg(Msgs::WrongLogin));
        return;
    }

    // Here marker 1 is the shell's banner, and marker 2 means the password is asked for again, so
    // it was wrong.
    Telnet->SendCommand2(Config.Pass, QStringLiteral("BusyBox"), QStringLiteral("assword"));
    QElapsedTimer sincePassword;
    sincePassword.start();
    int result = Telnet->WaitAnswer(timeoutMs());
    if (result == 1) { // the shell counts as ready at its first prompt, so every command starts on a quiet line
        Telnet->WaitFurther(m_promptMarker);
        // Both waits share one time-out: with 10 s allowed and 4 s used, 6000 ms remain, and never
        // less than 0. A prompt that does not come turns the result into 0, so the banner alone is
        // no login.
        result = Telnet->WaitAnswer(int(std::max<qint64>(0, timeoutMs() - sincePassword.elapsed()))) == 1 ? 1 : 0;
    }
    switch (result) {
    case 2:
        m_display.AddLog(Msg(Msgs::WrongPassword));
        WriteMainLog(Msg(Msgs::WrongPassword));
        Telnet->Close();
        report(SessionReport::Kind::LoginRefused, Msg(Msgs::WrongPassword));
        return;
    case 0: {
        // Taken before Close, so that the log and the report judge the same text: nothing received
        // is a time-out, anything else an unrecognised login.
        const QString answer = Telnet->Answer();
        m_display.AddLog(answer.isEmpty() ? Msg(Msgs::Timeout)
                                          : Msg(Msgs::LoginUnrecognized) + withoutPassword(StripEscapes(answer)));
        Telnet->Close();
        report(SessionReport::Kind::LoginRefused,
               answer.isEmpty() ? Msg(Msgs::Timeout) : Msg(Msgs::LoginUnrecognized).trimmed());
        ShowStatus();
        return;
    }
    // Reached with result 1 only, after both banner and prompt were seen.
    default:
        m_display.AddLog(Msg(Msgs::PasswordAccepted));
        WriteMainLog(Msg(Msgs::PasswordAccepted));
        TelnetOn = true;
        m_display.AddLog(Msg(Msgs::CommandMode));
        if (Config.QueryTime != 0)
            m_control.SetRefreshTimerEnabled(true);
        report(SessionReport::Kind::LoggedIn, {});
    }
}

void TModemSession::CountLostConnection(const QString &message)
{
    // Kept before the flag is cleared, as it decides whether a connection was lost or never there.
    const bool wasLoggedIn = TelnetOn;
    ++ErrorCount;
    LastError = message;
    TelnetOn = false;
    PppoeOn = false;
    ShowStatus();
    report(wasLoggedIn ? SessionReport::Kind::ConnectionLost : SessionReport::Kind::NoConnection, message);
}

// True means the marker was seen in time, not that the command succeeded. Without a connection the
// error is counted and the session logged out; a time-out is only logged and leaves TelnetOn as it
// is.
bool TModemSession::ExecCommand(const QString &command, const QString &marker, bool copyToLog)
{
    if (!WorkerConnected()) {
        CountLostConnection(Msg(Msgs::NoConnection));
        return false;
    }
    Telnet->SendCommand(command, marker); // a failed send shows as a time-out below
    if (Telnet->WaitAnswer(timeoutMs()) != 0) {
        if (copyToLog)
            LogAnswer();
        return true;
    }
    m_display.AddLog(Msg(Msgs::Unrecognized) + StrippedAnswer());
    return false;
}

void TModemSession::LogAnswer()
{
    static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]+"));
    const QStringList lines = StrippedAnswer().split(lineBreaks, Qt::SkipEmptyParts);
    QStringList shown;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Strips control characters as well as blanks, so that the comparison with the prompt
        // below sees bare text.
        while (!line.isEmpty() && line.front().unicode() <= ' ')
            line.remove(0, 1);
        while (!line.isEmpty() && line.back().unicode() <= ' ')
            line.chop(1);
        if (line.compare(m_promptMarker, Qt::CaseInsensitive) == 0)
            continue;
        shown << (i == 0 ? DateTimeText(Clock::Now()) + QLatin1Char(' ') + line : QStringLiteral("   ") + line);
    }
    // An answer made up of nothing but the prompt adds no log entry.
    if (!shown.isEmpty())
        m_display.AddLogLines(shown);
}

void TModemSession::PollStatus()
{
    const bool wasTelnetOn = TelnetOn;
    // Cleared first, so a failed poll leaves PPP shown as down. CurrentIP keeps its old value in
    // that case, and the next good poll compares against it.
    PppoeOn = false;
    const QString oldIP = CurrentIP;

    // Depends on the worker's connection, not on TelnetOn, so a poll can succeed while the session
    // counts as logged out.
    if (!ExecCommand(Ar7Shell::PppStatus, m_promptMarker, true)) {
        UpdateButtons();
        WriteMainLog(Msg(Msgs::PollFailed));
        return;
    }
    const IfconfigAddresses addresses = ParseIfconfig(StrippedAnswer());
    CurrentIP = addresses.address;
    Gateway = addresses.peer;
    // ParseIfconfig gives "?" when there is no usable address, so a leading digit means PPP is up.
    PppoeOn = !CurrentIP.isEmpty() && CurrentIP.front() >= QLatin1Char('0') && CurrentIP.front() <= QLatin1Char('9');
    report(SessionReport::Kind::Polled, {});
    if (!wasTelnetOn)
        WriteMainLog(Msg(Msgs::PollResumed));
    // Logged only on a change: one valid address to another is a change, valid to "?" a loss, and
    // "?" to valid a new address.
    if (CurrentIP != oldIP) {
        if (IsValidIP(oldIP) && IsValidIP(CurrentIP))
            WriteMainLog(Msg(Msgs::IPChanged) + oldIP + QStringLiteral("->") + CurrentIP);
        else if (IsValidIP(oldIP))
            WriteMainLog(Msg(Msgs::IPLost) + CurrentIP);
        else
            WriteMainLog(Msg(Msgs::IPNew) + CurrentIP);
    }
    UpdateButtons();
}

void TModemSession::ShowStatus()
{
    // The look is computed from the session's own state, so the fields must be up to date before
    // this call.
    m_display.ShowStatus(ComputeStatusLook(*this, Config.NoBlinkIcon));
    UpdateButtons();
}

void TModemSession::UpdateButtons()
{
    m_display.UpdateButtons(ComputeButtons(TelnetOn, PppoeOn));
}

// Actions that need the modem do not start while its settings are incomplete; the host is told.
bool TModemSession::settingsReady()
{
    if (ModemSettingsComplete())
        return true;
    m_control.ModemSettingsMissing();
    return false;
}

void TModemSession::Refresh()
{
    if (!settingsReady())
        return;
    // A refresh does not log in by itself; without a session it only logs that and shows the
    // status.
    if (TelnetOn) {
        WaitCursor cursor(m_display);
        PollStatus();
        ShowStatus();
        UpdateButtons();
        return;
    }
    m_display.AddLog(Msg(Msgs::NoTelnet));
    ShowStatus();
}

void TModemSession::Connect()
{
    if (!settingsReady())
        return;
    WriteMainLog(Msg(Msgs::ButtonTelnetOn));
    m_display.ShowStatusPage();
    WaitCursor cursor(m_display);
    Login();
    // Polls at once, so the page shows the address without waiting for the first timer tick.
    PollStatus();
    ShowStatus();
    UpdateButtons();
}

void TModemSession::EndSession()
{
    if (!settingsReady())
        return;
    WriteMainLog(Msg(Msgs::ButtonTelnetOff));
    m_display.ShowStatusPage();
    // Comes before the report and the status display, which should already find the session logged
    // out.
    ResetState();
    if (Telnet)
        Telnet->Close(); // the worker ends on its own; the next login replaces it
    m_control.SetRefreshTimerEnabled(false);
    m_display.AddLog(Msg(Msgs::SessionEnd));
    report(SessionReport::Kind::EndedByUser, {});
    ShowStatus();
    UpdateButtons();
}

void TModemSession::StartPPPoE()
{
    // Declared before the first return, so the timer gets its former state back on every path.
    PausedRefreshTimer paused(m_control);
    if (!settingsReady())
        return;
    m_display.ShowStatusPage();
    WaitCursor cursor(m_display);
    // The state held may be old, so it is read again and nothing is dialled if PPP is already up.
    PollStatus();
    if (PppoeOn) {
        m_display.AddLog(Msg(Msgs::PPPoEAlreadyUp));
        ShowStatus();
        return;
    }
    WriteMainLog(Msg(Msgs::ButtonPPPoEOn));
    PPPoEExchange(DialCommand, true);
}

void TModemSession::StopPPPoE()
{
    PausedRefreshTimer paused(m_control);
    if (!settingsReady())
        return;
    if (!TelnetOn) {
        m_display.AddLog(Msg(Msgs::NoTelnet));
        return;
    }
    WaitCursor cursor(m_display);
    PollStatus();
    if (PppoeOn) {
        m_display.ShowStatusPage();
        WriteMainLog(Msg(Msgs::ButtonPPPoEOff));
        // Sent before the drop command, because the polls that follow will report PPP as down and
        // listeners must know by then that it was intended.
        report(SessionReport::Kind::PppStopByUser, {});
        PPPoEExchange(DropCommand, false);
        return;
    }
    m_display.AddLog(Msg(Msgs::PPPoENotUp));
    ShowStatus();
}

void TModemSession::DialOnStartUp()
{
    PausedRefreshTimer paused(m_control);
    // Dials without the preliminary poll of StartPPPoE.
    PPPoEExchange(DialCommand, true);
}

// Sends the dial or drop command and polls until PPP is in the wanted state or the tries run out.
// The result of the command itself is ignored; only the polls decide.
void TModemSession::PPPoEExchange(const QString &command, bool wantUp)
{
    ExecCommand(command, m_promptMarker, true);
    Sleep(1000);
    if (Telnet) { // resynchronise: a lone carriage return, its answer ignored
        Telnet->SendCommand(QString(), m_promptMarker);
        Telnet->WaitAnswer(timeoutMs());
    }
    // The setting counts polls, with a second between them: 30 allows 30 polls and 29 pauses. Time
    // spent in the polls comes on top.
    for (int poll = 0; poll < Config.PPPConnectionTime; ++poll) {
        if (poll > 0)
            Sleep(1000);
        PollStatus();
        if (PppoeOn == wantUp)
            break;
    }
    ShowStatus();
    UpdateButtons();
}

void TModemSession::HangUpOnEnd()
{
    if (ModemSettingsComplete() && Config.HangUpOnEnd && TelnetOn) {
        // Polls first, so the drop command is sent only if PPP is really up. There is no wait for
        // the interface to go down.
        PollStatus();
        if (PppoeOn)
            ExecCommand(DropCommand, m_promptMarker, true);
    }
    ResetState();
}

void TModemSession::CloseWorker()
{
    // May be called without a worker. Afterwards RawAnswer is empty and WorkerConnected is false.
    if (Telnet)
        Telnet->Close();
    Telnet.reset();
}

void TModemSession::report(SessionReport::Kind kind, const QString &reason)
{
    m_control.SessionReported(SessionReport{kind, reason});
}

QString TModemSession::RawAnswer() const
{
    return Telnet ? Telnet->Answer() : QString();
}

bool TModemSession::RunCommand(const QString &command, bool copyToLog)
{
    return ExecCommand(command, m_promptMarker, copyToLog);
}

QString TModemSession::StrippedAnswer() const
{
    return StripEscapes(RawAnswer());
}

bool TModemSession::WorkerConnected() const
{
    return Telnet && Telnet->IsConnected();
}

void TModemSession::SendLine(const QString &command)
{
    // Without a worker nothing is sent, and WaitForPrompt then returns 0, the same as for a
    // time-out.
    if (Telnet)
        Telnet->SendCommand(command, m_promptMarker);
}

int TModemSession::WaitForPrompt()
{
    return Telnet ? Telnet->WaitAnswer(timeoutMs()) : 0;
}

bool TModemSession::SuspendSession()
{
    // Remembered before TelnetOn is cleared, since the caller needs it to decide whether to
    // resume.
    const bool wasLoggedIn = TelnetOn;
    if (wasLoggedIn) {
        m_control.SetRefreshTimerEnabled(false);
        TelnetOn = false;
        // Follows the cleared flag, so the page and buttons show the session as logged out.
        ShowStatus();
        Telnet->Close();
    }
    report(SessionReport::Kind::EndedByUser, {}); // logged out or not: the modem is the terminal's now
    return wasLoggedIn;
}

void TModemSession::ResumeSession()
{
    // Logs in whether or not a session was running before; that choice is left to the caller of
    // SuspendSession.
    Login();
    PollStatus();
    ShowStatus();
}
