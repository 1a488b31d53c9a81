#pragma once

#include "SnmpMonitor.h"
#include "TrafficHistory.h"

#include <QObject>
#include <memory>

class QFrame;
class QLabel;
class QWidget;
class TGraphWindow;

// The main window's SNMP page: the traffic graph with its history, the counters, rates and
// up-time that a poll's results show.
class TSnmpPage final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSnmpPage)
public:
    // Builds the page's controls into `sheet`, registers them with `owner` and shows what the
    // monitor's polls bring.
    TSnmpPage(QWidget *sheet, QObject *owner, const TSnmpMonitor &monitor);
    ~TSnmpPage() override;

    // Counter visibility, colours and the graph's scale from Config.
    void ApplyViewSettings();

    void SnmpStarted(bool inUsed, bool outUsed);
    void ShowSnmpData(const TSnmpResults &results);
    void SnmpStopped();

    const TProfileData &TrafficHistory() const { return *m_history; }
    TGraphWindow *TrafficGraph = nullptr;

    QFrame *GraphPanel = nullptr;
    QLabel *LabelIn = nullptr, *LabelIncoming = nullptr, *LabelSpeedIn = nullptr, *LabelIncomingS = nullptr,
           *LabelOut = nullptr, *LabelOutgoing = nullptr, *LabelSpeedOut = nullptr, *LabelOutgoingS = nullptr,
           *LabelUptimeCaption = nullptr, *LabelUptime = nullptr;

private:
    std::unique_ptr<TProfileData> m_history;
};
