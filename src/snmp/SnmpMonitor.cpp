/*
 * Owns the poll thread and keeps it in step with Config; a non-null m_thread means that a poll is
 * running. Settings changes lead to StartSnmp or StopSnmp, and a restart passes through both, so
 * receivers get SnmpStopped before the next SnmpStarted. Results come back through takeResults,
 * which logs an agent error and passes them on.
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

SnmpTarget SnmpTargetOf(const SConfig &config)
{
    return {.agent = {.Host = config.IP, .Port = config.SNMPPort, .Community = config.SNMPCommunity},
            .inOid = config.SNMPIncoming,
            .outOid = config.SNMPOutgoing,
            .uptimeOid = config.SNMPUptime};
}

void TSnmpMonitor::StartSnmp()
{
    const SnmpTarget target = SnmpTargetOf(Config);
    const int interval = Config.SNMPTimer * 1000;
    if (m_thread) {
        if (!m_thread->NeedsRestart(target, interval))
            return;
        StopSnmp();
    }
    if (target.agent.Host.isEmpty())
        return;
    // Opens the library on this thread before the poll thread can use it.
    if (!OpenNetSnmp()) {
        if (m_addLog)
            m_addLog(Msg(Msgs::SnmpLibraryMissing).arg(NetSnmpError()));
        return;
    }
    m_thread = std::make_unique<TSnmpThread>(target, interval);
    connect(m_thread.get(), &TSnmpThread::Results, this, &TSnmpMonitor::takeResults);
    // An OID text of one character or none counts as unused.
    emit SnmpStarted(target.inOid.size() > 1, target.outOid.size() > 1);
}

void TSnmpMonitor::SettingsChanged(const SConfig &, const SConfig &after)
{
    // StartSnmp reads Config, not after, so Config must already hold the new settings.
    if (after.SNMPEnabled && !after.IP.isEmpty())
        StartSnmp();
    else
        StopSnmp();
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
    // Results still queued when the poll ends are dropped, or they would overwrite the stopped
    // display.
    if (!m_thread || m_thread->isInterruptionRequested())
        return;
    if (results.AgentErrorStatus != 0 && m_addLog)
        m_addLog(AgentErrorText(results.AgentErrorStatus, results.AgentErrorOid));
    emit SnmpData(results);
}
