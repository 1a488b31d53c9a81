#pragma once

#include "dyndns/DynDnsClient.h"
#include "modem/ModemSession.h"
#include "snmp/SnmpMonitor.h"
#include "syslog/SyslogReceiver.h"

// What the controller needs of the main window: the session's needs, the feature services'
// views and the view settings step.
class ControllerHost : public SessionHost, public SyslogView, public SnmpView, public DynDNSHost {
public:
    using SessionHost::AddLog; // one event log serves the session and DynDNS
    virtual void ApplyViewSettings() = 0;
};

// Owns the modem session and the feature services (syslog collector, SNMP poll, DynDNS
// registration), and runs the program's start-up, the steps after confirmed settings and the
// shutdown in their order. No widgets.
class TarmonController final {
public:
    explicit TarmonController(ControllerHost &host, TModemSession::SleepFunction sleep = TModemSession::defaultSleep);
    TarmonController(const TarmonController &) = delete;
    TarmonController &operator=(const TarmonController &) = delete;

    TModemSession &Session() { return m_session; }
    TSyslogReceiver &Syslog() { return m_syslog; }
    TSnmpMonitor &Snmp() { return m_snmp; }
    TDynDNSClient &DynDNS() { return m_dynDNS; }
    bool StartupDone() const { return m_startupDone; }

    void StartUp();           // once, after the main window first appeared (or stays in the tray)
    void SettingsConfirmed(); // the settings dialog closed with OK
    void Shutdown();          // the main window closes

private:
    void applyReceivers();

    ControllerHost &m_host;
    TModemSession m_session;
    TSyslogReceiver m_syslog;
    TSnmpMonitor m_snmp;
    TDynDNSClient m_dynDNS;
    bool m_startupDone = false;
};
