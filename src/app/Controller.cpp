#include "Controller.h"

#include "config/Configunit.h"
#include "i18n/Lextranslator.h"
#include "log/Logfiles.h"

TarmonController::TarmonController(ControllerHost &host, TModemSession::SleepFunction sleep)
    : m_host(host), m_session(host, std::move(sleep))
{
}

void TarmonController::StartUp()
{
    if (m_startupDone)
        return;
    WriteMainLog(Msg(Msgs::ProgramStart));
    m_startupDone = true;
    if (ModemSettingsComplete() && Config.AutoTelnet) {
        m_session.Login();
        m_session.PollStatus();
        m_session.ShowStatus();
        if (Config.DialOnStart && m_session.State().TelnetOn && !m_session.State().PppoeOn)
            m_session.DialOnStartUp();
    }
    if (Config.SyslogDON)
        m_host.StartSyslog();
    if (Config.SNMPEnabled && !Config.IP.isEmpty())
        m_host.StartSnmp();
}

void TarmonController::SettingsConfirmed()
{
    WriteMainLog(Msg(Msgs::SettingsChanged));
    m_session.SetCommandsFromConfig(true);
    m_host.ApplyViewSettings();
    applyReceivers();
}

void TarmonController::applyReceivers()
{
    if (Config.SyslogDON)
        m_host.StartSyslog();
    else
        m_host.StopSyslog();
    if (Config.SNMPEnabled && !Config.IP.isEmpty())
        m_host.StartSnmp();
    else
        m_host.StopSnmp();
}

void TarmonController::Shutdown()
{
    m_host.SetRefreshTimerEnabled(false);
    m_session.HangUpOnEnd();
    m_host.StopSyslog();
    m_host.StopSnmp();
    m_session.CloseWorker();
    WriteMainLog(Msg(Msgs::ProgramStop));
}
