#include "Controller.h"

#include "i18n/Translator.h"
#include "log/LogFiles.h"
#include "platform/Paths.h"
#include "settings/Settings.h"

TarmonController::TarmonController(ControllerHost &host, TModemSession::SleepFunction sleep)
    : m_host(host), m_session(host, std::move(sleep)), m_syslog(host),
      m_snmp(host, [&host](const QString &text) { host.AddLog(text); }),
      m_dynDNS(host, [this] { return DynDNSSessionFor(m_session.LoggedIn(), m_session.State().CurrentIP); })
{
    SetLogFolder(Paths::LogFolder());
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
        m_syslog.StartSyslog();
    if (Config.SNMPEnabled && !Config.IP.isEmpty())
        m_snmp.StartSnmp();
}

void TarmonController::SettingsConfirmed()
{
    m_dynDNS.SettingsConfirmed();
    WriteMainLog(Msg(Msgs::SettingsChanged));
    m_session.SetCommandsFromConfig(true);
    m_host.ApplyViewSettings();
    applyReceivers();
}

void TarmonController::applyReceivers()
{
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
    m_host.SetRefreshTimerEnabled(false);
    m_session.HangUpOnEnd();
    m_syslog.StopSyslog();
    m_snmp.StopSnmp();
    m_session.CloseWorker();
    WriteMainLog(Msg(Msgs::ProgramStop));
}
