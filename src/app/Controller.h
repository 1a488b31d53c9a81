#pragma once

#include "modem/Modemsession.h"

// What the controller needs of the main window beyond the session's needs.
class ControllerHost : public SessionHost {
public:
    virtual void ApplyViewSettings() = 0;
    virtual void StartSyslog() = 0;
    virtual void StopSyslog() = 0;
    virtual void StartSnmp() = 0;
    virtual void StopSnmp() = 0;
};

// Owns the modem session and the feature services, and runs the program's start-up, the
// steps after confirmed settings and the shutdown in their order. No widgets.
class TarmonController final {
public:
    explicit TarmonController(ControllerHost &host,
                              TModemSession::SleepFunction sleep = TModemSession::defaultSleep);
    TarmonController(const TarmonController &) = delete;
    TarmonController &operator=(const TarmonController &) = delete;

    TModemSession &Session() { return m_session; }
    bool StartupDone() const { return m_startupDone; }

    void StartUp();            // once, after the main window first appeared (or stays in the tray)
    void SettingsConfirmed();  // the settings dialog closed with OK
    void Shutdown();           // the main window closes

private:
    void applyReceivers();

    ControllerHost &m_host;
    TModemSession m_session;
    bool m_startupDone = false;
};
