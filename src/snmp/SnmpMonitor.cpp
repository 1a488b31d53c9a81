/*
 * Owns the traffic poll thread and passes its results on as signals. StartSnmp creates the thread
 * from Config, StopSnmp destroys it, and takeResults logs agent errors before handing the data on.
 */
#include "SnmpMonitor.h"

#include "NetSnmp.h"
#include "SnmpQueries.h"
#include "i18n/Translator.h"
#include "settings/Settings.h"

TSnmpMonitor::TSnmpMonitor(LogFunction addLog) : m_addLog(std::move(addLog)) {}

TSnmpMonitor::~TSnmpMonitor()
{
    m_thread.reset(); // waits for the thread before the receivers of its results can go
}

void TSnmpMonitor::StartSnmp()
{
    const int interval = Config.SNMPTimer * 1000;
    if (m_thread) {
        if (!m_thread->NeedsRestart(Config.SNMPIncoming, Config.SNMPOutgoing, Config.SNMPCommunity, Config.SNMPUptime,
                                    Config.IP, interval, Config.SNMPPort))
            return;
        // The old poll ends before the checks below, so a cleared IP stops polling, and on a
        // restart SnmpStopped comes before SnmpStarted.
        StopSnmp();
    }
    if (Config.IP.isEmpty())
        return;
    if (!OpenNetSnmp()) {
        if (m_addLog)
            m_addLog(Msg(Msgs::SnmpLibraryMissing).arg(NetSnmpError()));
        return;
    }
    m_thread = std::make_unique<TSnmpThread>(Config.SNMPIncoming, Config.SNMPOutgoing, Config.SNMPCommunity,
                                             Config.SNMPUptime, Config.IP, interval, Config.SNMPPort);
    connect(m_thread.get(), &TSnmpThread::Results, this, &TSnmpMonitor::takeResults);
    // An OID text of zero or one character counts as unused.
    emit SnmpStarted(Config.SNMPIncoming.size() > 1, Config.SNMPOutgoing.size() > 1);
}

void TSnmpMonitor::StopSnmp()
{
    if (!m_thread)
        return;
    m_thread.reset();
    emit SnmpStopped();
}

void TSnmpMonitor::takeResults(const TSnmpResults &results)
{
    // Results can still be delivered once the thread is gone or asked to end; they are dropped.
    if (!m_thread || m_thread->isInterruptionRequested())
        return;
    if (results.AgentErrorStatus != 0 && m_addLog)
        m_addLog(AgentErrorText(results.AgentErrorStatus, results.AgentErrorOid));
    emit SnmpData(results);
}
