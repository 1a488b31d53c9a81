#pragma once

#include "SnmpThread.h"

#include <QObject>
#include <functional>
#include <memory>

// What the monitor needs of the traffic display.
class SnmpView {
public:
    virtual ~SnmpView() = default;
    virtual void SnmpStarted(bool inUsed, bool outUsed) = 0; // a new poll thread runs
    virtual void ShowSnmpData(const TSnmpResults &results) = 0;
    virtual void SnmpStopped() = 0;
};

// The traffic poll with the settings in Config: starts, restarts only when the agent or the
// OIDs changed, stops, and hands each poll's results to the view. User-interface thread only.
class TSnmpMonitor final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSnmpMonitor)
public:
    using LogFunction = std::function<void(const QString &text)>;
    TSnmpMonitor(SnmpView &view, LogFunction addLog);
    ~TSnmpMonitor() override;

    // Starts the poll, or lets the running one go on when only the interval changed.
    void StartSnmp();
    void StopSnmp();

    TSnmpThread *SnmpThread() const { return m_thread.get(); }

private:
    void takeResults(const TSnmpResults &results);

    SnmpView &m_view;
    LogFunction m_addLog;
    std::unique_ptr<TSnmpThread> m_thread;
};
