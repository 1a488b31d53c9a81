#pragma once

#include "SnmpThread.h"

#include <QObject>
#include <functional>
#include <memory>

struct SConfig;

// The agent and OIDs the settings name.
SnmpTarget SnmpTargetOf(const SConfig &config);

// The traffic poll with the settings in Config: starts, restarts only when the agent or the
// OIDs changed, stops, and hands each poll's results on. User-interface thread only.
class TSnmpMonitor final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSnmpMonitor)
public:
    using LogFunction = std::function<void(const QString &text)>;
    explicit TSnmpMonitor(LogFunction addLog);
    ~TSnmpMonitor() override;

    // Starts the poll, or lets the running one go on when only the interval changed.
    void StartSnmp();
    void StopSnmp();
    // Saved settings: the poll runs while SNMP is on and the modem has an address; a changed
    // target starts it anew.
    void SettingsChanged(const SConfig &before, const SConfig &after);

    TSnmpThread *SnmpThread() const { return m_thread.get(); }

signals:
    void SnmpStarted(bool inUsed, bool outUsed); // a new poll thread runs
    void SnmpData(const TSnmpResults &results);
    void SnmpStopped();

private:
    void takeResults(const TSnmpResults &results);

    LogFunction m_addLog;
    std::unique_ptr<TSnmpThread> m_thread;
};
