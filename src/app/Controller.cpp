/*
 * Ties the modem session, the syslog collector, the SNMP poll and DynDNS to the view, and keeps
 * their steps in order. StartUp runs once and connects at once or after a pause; EditSettings
 * shows the dialog and, if it is accepted, brings the running services in line with the new
 * values. Shutdown stops the timers, then the session and the services. Failed log writes come
 * back here and are shown to the user.
 */
#include "Controller.h"

#include "i18n/Translator.h"
#include "log/LogFiles.h"
#include "platform/Paths.h"
#include "settings/Settings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QScopeGuard>

TarmonController::TarmonController(ControllerView &view, TModemSession::SleepFunction sleep)
    : m_view(view), m_session(view, *this, std::move(sleep)),
      m_snmp([&view](const QString &text) { view.AddLog(text); }),
      m_dynDNS(*this, [this] { return DynDNSSessionFor(m_session.LoggedIn(), m_session.State().CurrentIP); })
{
    SetLogFolder(Paths::LogFolder());
    // The receiver captures this, so the destructor has to take it back.
    SetLogWriteReceiver([this](const LogWriteReport &report) { showLogWrite(report); });
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { m_session.Refresh(); });
    m_startupPause.setSingleShot(true);
    connect(&m_startupPause, &QTimer::timeout, this, &TarmonController::connectAtStartUp);
}

TarmonController::~TarmonController()
{
    SetLogWriteReceiver({});
}

void TarmonController::StartUp()
{
    if (m_startupDone)
        return;
    WriteMainLog(Msg(Msgs::ProgramStart));
    // Set before connecting, so that a second call in the meantime returns at once.
    m_startupDone = true;
    if (ModemSettingsComplete() && Config.AutoTelnet) {
        // After a boot the network may need a while; the window stays responsive meanwhile.
        const int pause = m_session.StartupPauseMs();
        if (pause > 0)
            m_startupPause.start(pause);
        else
            connectAtStartUp();
    }
    if (Config.SyslogDON)
        m_syslog.StartSyslog();
    if (Config.SNMPEnabled && !Config.IP.isEmpty())
        m_snmp.StartSnmp();
}

void TarmonController::connectAtStartUp()
{
    if (m_session.LoggedIn()) // the user connected during the pause
        return;
    m_session.Login();
    m_session.PollStatus();
    m_session.ShowStatus();
    // Dials only on the state the login and poll have just left: Telnet up and PPPoE still down.
    if (Config.DialOnStart && m_session.State().TelnetOn && !m_session.State().PppoeOn)
        m_session.DialOnStartUp();
}

void TarmonController::EditSettings()
{
    if (m_editingSettings) // a timer tick while the dialog is open
        return;
    m_editingSettings = true;
    // Clears the flag even when the dialog or a later step throws; it also stays set while the
    // confirmed settings are applied.
    const auto done = qScopeGuard([this] { m_editingSettings = false; });
    // Copied before the dialog can change Config, to tell afterwards whether the port or the
    // address is new.
    const ReceiverSettings before{Config.SyslogDPort, Config.IP};
    if (m_view.ExecSettingsDialog())
        settingsConfirmed(before);
}

void TarmonController::settingsConfirmed(const ReceiverSettings &before)
{
    m_dynDNS.SettingsConfirmed();
    WriteMainLog(Msg(Msgs::SettingsChanged));
    m_session.SetCommandsFromConfig(true);
    m_view.ApplyViewSettings();
    applyReceivers(before);
}

void TarmonController::applyReceivers(const ReceiverSettings &before)
{
    // The receiver binds its port and learns the modem's address only when it starts.
    if (Config.SyslogDPort != before.syslogPort || Config.IP != before.modem)
        m_syslog.StopSyslog();
    if (Config.SyslogDON)
        m_syslog.StartSyslog();
    else
        m_syslog.StopSyslog();
    if (Config.SNMPEnabled && !Config.IP.isEmpty())
        m_snmp.StartSnmp();
    else
        m_snmp.StopSnmp();
}

void TarmonController::Shutdown()
{
    // Both timers stop first, so that neither starts a login or a refresh during the steps below.
    // The hang-up still needs the session's worker, which therefore closes later.
    m_startupPause.stop();
    m_refreshTimer.stop();
    m_session.HangUpOnEnd();
    m_syslog.StopSyslog();
    m_snmp.StopSnmp();
    m_session.CloseWorker();
    WriteMainLog(Msg(Msgs::ProgramStop));
}

void TarmonController::showLogWrite(const LogWriteReport &report)
{
    // A report without a failure means that writing works again: a log line is enough, with no
    // error box.
    if (!report.failed) {
        m_view.AddLog(Msg(Msgs::LogWrittenAgain).arg(report.path));
        return;
    }
    m_view.AddLog(Msg(Msgs::LogNotWritten).arg(report.path, report.reason));
    m_view.ShowError(
        Msg(Msgs::LogNotWrittenAdvice).arg(report.path, report.reason, QFileInfo(report.path).absolutePath()));
}

void TarmonController::SetRefreshTimerEnabled(bool enabled)
{
    if (enabled)
        m_refreshTimer.start();
    else
        m_refreshTimer.stop();
}

void TarmonController::ProcessPendingEvents()
{
    QCoreApplication::processEvents();
}
