#pragma once

#include "Profiledata.h"
#include "Snmpthread.h"

#include <QObject>
#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QWidget;
class TGraphWindow;

// The main window's SNMP page: the traffic graph, the counters, rates and up-time, and the
// poll thread that feeds them. Owns the thread, the traffic history and the graph.
class TSnmpPage final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSnmpPage)
public:
    // Builds the page's controls into `sheet` and registers them with `owner`; `addLog` adds a
    // line to the event log.
    TSnmpPage(QWidget *sheet, QObject *owner, std::function<void(const QString &)> addLog);
    ~TSnmpPage() override;

    // Counter visibility and colours from Config (the main window's settings step).
    void ApplyViewSettings();
    // Starts the poll with the settings in Config, or lets the running one go on when only
    // the interval changed.
    void StartSnmp();
    void StopSnmp();
    void ShowSnmpData(const TSnmpResults &results);

    TSnmpThread *SnmpThread() const { return m_thread.get(); }
    const TProfileData &TrafficHistory() const { return *m_history; }
    TGraphWindow *TrafficGraph = nullptr;

    QFrame *GraphPanel = nullptr;
    QLabel *LabelIn = nullptr, *LabelIncoming = nullptr, *LabelSpeedIn = nullptr, *LabelIncomingS = nullptr,
           *LabelOut = nullptr, *LabelOutgoing = nullptr, *LabelSpeedOut = nullptr, *LabelOutgoingS = nullptr,
           *LabelUptimeCaption = nullptr, *LabelUptime = nullptr;

private:
    std::function<void(const QString &)> m_addLog;
    std::unique_ptr<TProfileData> m_history;
    std::unique_ptr<TSnmpThread> m_thread;
};
