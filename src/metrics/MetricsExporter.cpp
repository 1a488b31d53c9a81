/*
 * Collects the figures of the metrics endpoint and starts and stops the web server that serves
 * them. The setters change one shared state through Update, and Listen hands that same state to
 * the server, so figures can be set before, during and after a server's run. The server's code
 * sits in a module reached through a table of functions; when the module cannot be opened, Listen
 * fails with a text and Text returns nothing, while the setters still work.
 */
#include "MetricsExporter.h"

#include "BuildConfig.h"
#include "MetricsServerModule.h"
#include "base/OwnModule.h"
#include "i18n/Translator.h"

#include <QRegularExpression>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <utility>

namespace {

// Raises given to at least kept and keeps the result: a served total never falls.
void keepMonotonic(std::optional<quint64> &given, std::optional<quint64> &kept)
{
    // A missing total stays missing and leaves kept alone, so the next one is still compared with
    // the last figure. With 120 kept, 90 is served as 120, and a following 130 is served as 130.
    if (!given)
        return;
    if (kept && *kept > *given)
        given = kept;
    kept = given;
}

using ServerEntry = const MetricsServerFunctions *(*)();

// The web server's module, opened on first use.
const OwnModuleEntry<ServerEntry> &serverModule()
{
    // The result is kept for the rest of the run, so a failed opening is not tried again.
    static const auto module = OwnModuleEntryOf<ServerEntry>("tarmon-metrics", MetricsServerEntry);
    return module;
}

struct ListenTarget {
    std::string civetPort; // "address:port" as civetweb's listening_ports wants it
    std::string local;     // the numeric address where a connection from this machine reaches it
};

// The numeric text of an address of family (AF_INET, AF_INET6) in its shortest form; empty when
// text is not one.
std::string numericAddress(int family, const QString &text)
{
    in6_addr bytes{}; // room for either family
    char canonical[INET6_ADDRSTRLEN] = {};
    // The way to binary and back rejects malformed text and leaves one spelling: "0:0:0:0:0:0:0:1"
    // becomes "::1". The comparison with "::" in parseListenAddress relies on this.
    if (::inet_pton(family, text.toLatin1().constData(), &bytes) != 1 ||
        !::inet_ntop(family, &bytes, canonical, sizeof canonical))
        return {};
    return canonical;
}

// The address of a Listen value, or a text for the user.
std::optional<ListenTarget> parseListenAddress(const QString &value, const MetricsServerFunctions &server,
                                               QString *error)
{
    // An IPv6 address needs its brackets, since the other alternative admits no colon.
    // "[::1]:9100" fills groups 1 and 3, "localhost:9100" groups 2 and 3.
    static const QRegularExpression form(QStringLiteral(R"(^(?:\[([0-9A-Fa-f:.]+)\]|([^:\[\]]+)):(\d{1,5})$)"));
    static const QRegularExpression ipv4(QStringLiteral(R"(^\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3}$)"));
    const auto bad = [&](const MessageText &message) {
        if (error)
            *error = Msg(message).arg(value);
        return std::nullopt;
    };
    const QRegularExpressionMatch match = form.match(value);
    if (!match.hasMatch())
        return bad(Msgs::MetricsListenBadValue);
    const int port = match.captured(3).toInt();
    // The pattern's five digits cannot overflow an int but still allow up to 99999.
    if (port > 65535)
        return bad(Msgs::MetricsListenBadValue);
    const std::string portText = std::to_string(port);
    if (match.hasCaptured(1)) {
        const std::string address = numericAddress(AF_INET6, match.captured(1));
        if (address.empty())
            return bad(Msgs::MetricsListenBadValue);
        // Asked only after the address has proved valid, so a mistyped one gets the message about
        // the value instead.
        if (!server.ipv6())
            return bad(Msgs::MetricsListenNoIpv6);
        // "::" means every interface and is no address to connect to, so local becomes the
        // loopback address; a specific address is reached as itself.
        return ListenTarget{"[" + address + "]:" + portText, address == "::" ? "::1" : address};
    }
    QString host = match.captured(2);
    // The one host name accepted; others are refused below, as no name lookup is made.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        host = QStringLiteral("127.0.0.1");
    const std::string address = ipv4.match(host).hasMatch() ? numericAddress(AF_INET, host) : std::string();
    if (address.empty())
        return bad(Msgs::MetricsListenBadValue);
    return ListenTarget{address + ":" + portText, address == "0.0.0.0" ? "127.0.0.1" : address};
}

} // namespace

MetricsExporter::MetricsExporter() : MetricsExporter(QString::fromUtf8(BuildConfig::Version)) {}

MetricsExporter::MetricsExporter(const QString &version) : m_state(std::make_shared<SharedMetricsState>())
{
    m_state->Update([&](MetricsState &state) { state.version = version.toStdString(); });
}

MetricsExporter::~MetricsExporter()
{
    Stop();
}

bool MetricsExporter::Listen(const QString &hostPort, QString *error)
{
    const QString value = hostPort.trimmed();
    if (m_server && value == m_listening)
        return true;
    // The old server goes first so that its port is free for the new one. A value that then proves
    // bad leaves nothing listening.
    Stop();
    if (value.isEmpty())
        return true;
    const auto &module = serverModule();
    if (!module.function) {
        if (error)
            *error = Msg(Msgs::MetricsListenFailed).arg(value, module.error);
        return false;
    }
    const std::optional<ListenTarget> address = parseListenAddress(value, *module.function(), error);
    if (!address)
        return false;
    std::string serverError;
    m_server = module.function()->serve(address->civetPort, address->local, m_state, &serverError);
    if (!m_server) {
        if (error)
            *error = Msg(Msgs::MetricsListenFailed).arg(value, QString::fromStdString(serverError));
        return false;
    }
    m_listening = value;
    return true;
}

void MetricsExporter::Stop()
{
    if (!m_server)
        return;
    // A server exists only if the module was opened, so function needs no check here. The exchange
    // clears m_server, which makes a second Stop, or the destructor's, do nothing.
    serverModule().function()->stop(std::exchange(m_server, nullptr));
    m_listening.clear();
}

int MetricsExporter::Port() const
{
    return m_server ? serverModule().function()->port(m_server) : 0;
}

void MetricsExporter::SetModemReachable(bool reachable)
{
    m_state->Update([&](MetricsState &state) {
        // Figures read from the modem are dropped so that old ones are not served as current. The
        // kept totals stay, so the served ones do not fall when the modem is back.
        if (!reachable) {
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
        // Works on a copy because the totals may be raised to the kept ones, which live outside
        // state.line and so survive ClearLine.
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
    std::map<std::string, bool> kept;
    m_state->Update([&](MetricsState &state) {
        for (const QString &rule : rules) {
            const std::string name = rule.toStdString();
            const auto known = state.alarms.find(name);
            // A rule that was already known keeps its active flag, a new one starts inactive, and
            // one not in the list disappears with the swap.
            kept[name] = known != state.alarms.end() && known->second;
        }
        state.alarms.swap(kept);
    });
}

void MetricsExporter::SetAlarmActive(const QString &rule, bool active)
{
    const std::string name = rule.toStdString();
    // A rule that SetAlarmRules did not name is added here.
    m_state->Update([&](MetricsState &state) { state.alarms[name] = active; });
}

void MetricsExporter::AddSnmpInterfaceBytes(quint64 inBytes, quint64 outBytes)
{
    m_state->Update([&](MetricsState &state) {
        // The arguments are increments since the last call, not the interface's own counters.
        state.snmpBytes[SnmpIn] += inBytes;
        state.snmpBytes[SnmpOut] += outBytes;
        state.snmpShown = true;
    });
}

void MetricsExporter::HideSnmpInterface()
{
    // Only the display is switched off; the sums stay, and the next AddSnmpInterfaceBytes
    // continues from them.
    m_state->Update([](MetricsState &state) { state.snmpShown = false; });
}

void MetricsExporter::SetDynDnsLastUpdate(const QDateTime &time)
{
    // An invalid time leaves this empty, which also clears an earlier update time.
    std::optional<double> seconds;
    if (time.isValid())
        seconds = double(time.toMSecsSinceEpoch()) / 1000.0;
    m_state->Update([&](MetricsState &state) { state.dynDnsSeconds = seconds; });
}

QByteArray MetricsExporter::Text() const
{
    const auto &module = serverModule();
    if (!module.function)
        return {};
    // Formats a copy of the state and needs no running server.
    const std::string text = module.function()->text(m_state->Copy());
    return QByteArray(text.data(), qsizetype(text.size()));
}
