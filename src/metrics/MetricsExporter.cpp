/*
 * Each setter converts its Qt arguments where needed and changes the shared state in one Update
 * call, so a scrape gets the change whole or not at all. The listener is handed the same state,
 * and Text() renders a copy of it through the server module. Losing the modem drops the line, PPP
 * and WAN figures but not the kept totals, so the error and resync totals of a later reading go on
 * from them.
 */
#include "MetricsExporter.h"

#include "BuildConfig.h"
#include "MetricsServerModule.h"

#include <string>

namespace {

// Raises given to at least kept and keeps the result: a served total never falls.
void keepMonotonic(std::optional<quint64> &given, std::optional<quint64> &kept)
{
    // An unknown total stays unknown and leaves kept alone: the series goes, the floor remains.
    if (!given)
        return;
    // With kept at 120, a given 100 is served as 120; a given 130 passes and becomes the new kept.
    if (kept && *kept > *given)
        given = kept;
    kept = given;
}

} // namespace

MetricsExporter::MetricsExporter() : MetricsExporter(QString::fromUtf8(BuildConfig::Version)) {}

MetricsExporter::MetricsExporter(const QString &version)
    : m_state(std::make_shared<SharedMetricsState>()),
      m_listener({Msgs::MetricsListenBadValue, Msgs::MetricsListenNoIpv6, Msgs::MetricsListenFailed})
{
    m_state->Update([&](MetricsState &state) { state.version = version.toStdString(); });
}

MetricsExporter::~MetricsExporter() = default;

bool MetricsExporter::Listen(const QString &hostPort, QString *error, std::shared_ptr<HttpSite> site)
{
    return m_listener.Listen(hostPort, m_state, std::move(site), error);
}

void MetricsExporter::SetModemReachable(bool reachable)
{
    m_state->Update([&](MetricsState &state) {
        if (!reachable) {
            // errorKept and resyncKept sit outside line, so this reset does not lower them.
            state.line.reset();
            state.pppUp.reset();
            state.wanAddress.clear();
        }
        state.reachable = reachable;
    });
}

void MetricsExporter::SetLine(const LineMetrics &line)
{
    m_state->Update([&](MetricsState &state) {
        // A copy, as the caller's reading is const and the totals may have to be raised.
        LineMetrics served = line;
        for (int k = 0; k < LineMetrics::ErrorKindCount; ++k)
            for (int d = 0; d < LineMetrics::DirectionCount; ++d)
                for (int p = 0; p < LineMetrics::PathCount; ++p)
                    keepMonotonic(served.errorTotals[k][d][p], state.errorKept[k][d][p]);
        keepMonotonic(served.resyncTotal, state.resyncKept);
        state.line = served;
    });
}

void MetricsExporter::ClearLine()
{
    m_state->Update([](MetricsState &state) { state.line.reset(); });
}

void MetricsExporter::SetPppUp(std::optional<bool> up)
{
    m_state->Update([&](MetricsState &state) { state.pppUp = up; });
}

void MetricsExporter::SetWanAddress(const QString &address)
{
    const std::string text = address.trimmed().toStdString();
    m_state->Update([&](MetricsState &state) { state.wanAddress = text; });
}

void MetricsExporter::SetAlarmRules(const QStringList &rules)
{
    // Declared outside the lambda: after the swap it holds the old map, which is then freed with
    // the mutex released.
    std::map<std::string, bool> kept;
    m_state->Update([&](MetricsState &state) {
        for (const QString &rule : rules) {
            const std::string name = rule.toStdString();
            const auto known = state.alarms.find(name);
            // With a raised and b quiet, the rules a and c give a raised and c quiet; b is gone.
            kept[name] = known != state.alarms.end() && known->second;
        }
        state.alarms.swap(kept);
    });
}

void MetricsExporter::SetAlarmActive(const QString &rule, bool active)
{
    const std::string name = rule.toStdString();
    m_state->Update([&](MetricsState &state) { state.alarms[name] = active; });
}

void MetricsExporter::AddSnmpInterfaceBytes(quint64 inBytes, quint64 outBytes)
{
    m_state->Update([&](MetricsState &state) {
        state.snmpBytes[SnmpIn] += inBytes;
        state.snmpBytes[SnmpOut] += outBytes;
        state.snmpShown = true;
    });
}

void MetricsExporter::HideSnmpInterface()
{
    m_state->Update([](MetricsState &state) { state.snmpShown = false; });
}

void MetricsExporter::SetDynDnsLastUpdate(const QDateTime &time)
{
    std::optional<double> seconds;
    // An invalid time leaves seconds empty, which drops the series; 1500 ms becomes 1.5.
    if (time.isValid())
        seconds = double(time.toMSecsSinceEpoch()) / 1000.0;
    m_state->Update([&](MetricsState &state) { state.dynDnsSeconds = seconds; });
}

QByteArray MetricsExporter::Text() const
{
    const MetricsServerFunctions *module = HttpServerModule();
    if (!module)
        return {};
    const std::string text = module->text(m_state->Copy());
    return QByteArray(text.data(), qsizetype(text.size()));
}
