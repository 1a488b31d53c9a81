#include "MetricsExporter.h"

#include "BuildConfig.h"
#include "i18n/Translator.h"

#include <CivetServer.h>
#include <QHostAddress>
#include <QRegularExpression>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <civetweb.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <prometheus/collectable.h>
#include <prometheus/exposer.h>
#include <prometheus/metric_family.h>
#include <prometheus/text_serializer.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using prometheus::ClientMetric;
using prometheus::MetricFamily;
using prometheus::MetricType;

constexpr const char *DirectionLabel[LineMetrics::DirectionCount] = {"down", "up"};
constexpr const char *PathLabel[LineMetrics::PathCount] = {"interleaved", "fast"};
enum SnmpDirection { SnmpIn, SnmpOut, SnmpDirectionCount };
constexpr const char *SnmpDirectionLabel[SnmpDirectionCount] = {"in", "out"};

// What a scrape serves, changed whole under the collectable's mutex.
struct MetricsState {
    std::string version;
    bool reachable = false;
    // The counters in it are the served totals already (never below the kept ones).
    std::optional<LineMetrics> line;
    std::array<std::array<LineMetrics::PerPath, LineMetrics::DirectionCount>, LineMetrics::ErrorKindCount> errorKept{};
    std::optional<quint64> resyncKept;
    std::optional<bool> pppUp;
    std::string wanAddress;
    std::map<std::string, bool> alarms; // by rule, sorted so that scrapes list them alike
    std::array<quint64, SnmpDirectionCount> snmpBytes{};
    bool snmpShown = false;
    std::optional<double> dynDnsSeconds;
};

// Raises given to at least kept and keeps the result: a served total never falls.
void keepMonotonic(std::optional<quint64> &given, std::optional<quint64> &kept)
{
    if (!given)
        return;
    if (kept && *kept > *given)
        given = kept;
    kept = given;
}

MetricFamily family(const char *name, const char *help, MetricType type)
{
    MetricFamily result;
    result.name = name;
    result.help = help;
    result.type = type;
    return result;
}

void add(MetricFamily &to, double value, std::vector<ClientMetric::Label> labels = {})
{
    ClientMetric metric;
    metric.label = std::move(labels);
    if (to.type == MetricType::Counter)
        metric.counter.value = value;
    else
        metric.gauge.value = value;
    to.metric.push_back(std::move(metric));
}

void addPerDirection(MetricFamily &to, const LineMetrics::PerDirection &values, double scale)
{
    for (int d = 0; d < LineMetrics::DirectionCount; ++d)
        if (values[d])
            add(to, *values[d] * scale, {{"direction", DirectionLabel[d]}});
}

// The figures of one scrape, in the order of the names' promise; a family without series is left out.
std::vector<MetricFamily> families(const MetricsState &state)
{
    std::vector<MetricFamily> all;
    const LineMetrics *line = state.reachable && state.line ? &*state.line : nullptr;
    if (line) {
        MetricFamily rate =
            family("tarmon_dsl_rate_bytes_per_second",
                   "Line rate the modem trained, in bytes per second (its kbit/s x 125)", MetricType::Gauge);
        addPerDirection(rate, line->rateKbps, 125.0);
        all.push_back(std::move(rate));
        MetricFamily attenuation =
            family("tarmon_dsl_attenuation_db", "Line attenuation the modem reports, in decibels", MetricType::Gauge);
        addPerDirection(attenuation, line->attenuationTenths, 0.1);
        all.push_back(std::move(attenuation));
        MetricFamily margin =
            family("tarmon_dsl_margin_db", "Noise margin the modem reports, in decibels", MetricType::Gauge);
        addPerDirection(margin, line->marginTenths, 0.1);
        all.push_back(std::move(margin));

        static constexpr const char *ErrorName[LineMetrics::ErrorKindCount] = {
            "tarmon_dsl_crc_errors_total", "tarmon_dsl_fec_errors_total", "tarmon_dsl_hec_errors_total"};
        static constexpr const char *ErrorHelp[LineMetrics::ErrorKindCount] = {
            "Superframes with a CRC error since the program started, summed across resyncs",
            "Errors corrected by forward error correction since the program started, summed across resyncs",
            "ATM cells with a header (HEC) error since the program started, summed across resyncs"};
        for (int k = 0; k < LineMetrics::ErrorKindCount; ++k) {
            MetricFamily errors = family(ErrorName[k], ErrorHelp[k], MetricType::Counter);
            for (int d = 0; d < LineMetrics::DirectionCount; ++d)
                for (int p = 0; p < LineMetrics::PathCount; ++p)
                    if (const auto &total = line->errorTotals[k][d][p])
                        add(errors, double(*total), {{"direction", DirectionLabel[d]}, {"path", PathLabel[p]}});
            all.push_back(std::move(errors));
        }
        MetricFamily resyncs = family("tarmon_dsl_resyncs_total", "Line resynchronisations since the program started",
                                      MetricType::Counter);
        if (line->resyncTotal)
            add(resyncs, double(*line->resyncTotal));
        all.push_back(std::move(resyncs));
        MetricFamily uptime =
            family("tarmon_dsl_line_uptime_seconds", "Time since the line last trained, in seconds", MetricType::Gauge);
        if (line->uptimeSeconds)
            add(uptime, double(*line->uptimeSeconds));
        all.push_back(std::move(uptime));
    }

    MetricFamily ppp =
        family("tarmon_ppp_up", "1 while the modem's PPP session is up, 0 while it is down", MetricType::Gauge);
    if (state.reachable && state.pppUp)
        add(ppp, *state.pppUp ? 1 : 0);
    all.push_back(std::move(ppp));
    MetricFamily reachable = family("tarmon_modem_reachable",
                                    "1 when the last exchange with the modem succeeded; while 0 the line, PPP and WAN "
                                    "address metrics are left out",
                                    MetricType::Gauge);
    add(reachable, state.reachable ? 1 : 0);
    all.push_back(std::move(reachable));
    MetricFamily wan =
        family("tarmon_wan_address_info", "The modem's current WAN address, in the address label", MetricType::Gauge);
    if (state.reachable && !state.wanAddress.empty())
        add(wan, 1, {{"address", state.wanAddress}});
    all.push_back(std::move(wan));
    MetricFamily alarms =
        family("tarmon_alarm_active", "1 while the alarm of the rule label is raised, 0 otherwise", MetricType::Gauge);
    for (const auto &[rule, active] : state.alarms)
        add(alarms, active ? 1 : 0, {{"rule", rule}});
    all.push_back(std::move(alarms));
    MetricFamily snmp =
        family("tarmon_snmp_interface_bytes_total",
               "Bytes the SNMP agent counted on the polled interface since the program started", MetricType::Counter);
    if (state.snmpShown)
        for (int d = 0; d < SnmpDirectionCount; ++d)
            add(snmp, double(state.snmpBytes[d]), {{"direction", SnmpDirectionLabel[d]}});
    all.push_back(std::move(snmp));
    MetricFamily dynDns =
        family("tarmon_dyndns_last_update_timestamp_seconds",
               "When the DynDNS service last accepted an update, in seconds since 1970 (UTC)", MetricType::Gauge);
    if (state.dynDnsSeconds)
        add(dynDns, *state.dynDnsSeconds);
    all.push_back(std::move(dynDns));
    MetricFamily build = family("tarmon_build_info", "The program's version, in the version label", MetricType::Gauge);
    add(build, 1, {{"version", state.version}});
    all.push_back(std::move(build));

    all.erase(std::remove_if(all.begin(), all.end(), [](const MetricFamily &f) { return f.metric.empty(); }),
              all.end());
    return all;
}

// civetweb's first complaint on the thread that starts a server (the cause; the later lines
// follow from it). Its worker threads log nothing: no error log file is set.
thread_local std::string *t_civetError = nullptr;

int takeCivetLog(const mg_connection *, const char *message)
{
    if (!t_civetError)
        return 0;
    if (t_civetError->empty())
        *t_civetError = message;
    return 1;
}

struct ListenTarget {
    std::string civetPort; // "address:port" as civetweb's listening_ports wants it
    QHostAddress local;    // where a connection from this machine reaches it
};

// The address of a Listen value, or a text for the user.
std::optional<ListenTarget> parseListenAddress(const QString &value, QString *error)
{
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
    if (port > 65535)
        return bad(Msgs::MetricsListenBadValue);
    const QString portText = QString::number(port);
    if (match.hasCaptured(1)) {
        QHostAddress address;
        if (!address.setAddress(match.captured(1)) || address.protocol() != QAbstractSocket::IPv6Protocol)
            return bad(Msgs::MetricsListenBadValue);
        if (!mg_check_feature(8)) // civetweb's "IPv6" feature bit
            return bad(Msgs::MetricsListenNoIpv6);
        return ListenTarget{QStringLiteral("[%1]:%2").arg(address.toString(), portText).toStdString(),
                            address == QHostAddress::AnyIPv6 ? QHostAddress(QHostAddress::LocalHostIPv6) : address};
    }
    QString host = match.captured(2);
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        host = QStringLiteral("127.0.0.1");
    QHostAddress address;
    if (!ipv4.match(host).hasMatch() || !address.setAddress(host) ||
        address.protocol() != QAbstractSocket::IPv4Protocol)
        return bad(Msgs::MetricsListenBadValue);
    return ListenTarget{QStringLiteral("%1:%2").arg(address.toString(), portText).toStdString(),
                        address == QHostAddress::AnyIPv4 ? QHostAddress(QHostAddress::LocalHost) : address};
}

struct SocketAddress {
    sockaddr_storage address{};
    socklen_t length = 0;
};

SocketAddress socketAddress(const QHostAddress &address, int port)
{
    SocketAddress result;
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(&result.address);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(quint16(port));
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::copy(std::begin(bytes.c), std::end(bytes.c), in6->sin6_addr.s6_addr);
        result.length = sizeof(sockaddr_in6);
    } else {
        auto *in4 = reinterpret_cast<sockaddr_in *>(&result.address);
        in4->sin_family = AF_INET;
        in4->sin_port = htons(quint16(port));
        in4->sin_addr.s_addr = htonl(address.toIPv4Address());
        result.length = sizeof(sockaddr_in);
    }
    return result;
}

// Connects to target and hangs up at once, again and again until done. civetweb's master thread
// sees a stop only when its poll of the listening socket returns, which without a connection
// coming in takes up to 2 s (its SOCKET_TIMEOUT_QUANTUM).
void knockUntil(const std::atomic<bool> &done, SocketAddress target)
{
    while (!done.load()) {
        const int fd = ::socket(target.address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0) {
            ::connect(fd, reinterpret_cast<const sockaddr *>(&target.address), target.length);
            ::close(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace

// The one collectable of the exposer: all series from one state, so a scrape never sees half a
// change (a family-by-family update of a Registry would show, say, tarmon_modem_reachable 0 beside
// line gauges not yet removed), and no metric object is removed under a caller's reference.
class MetricsCollectable final : public prometheus::Collectable {
public:
    std::vector<MetricFamily> Collect() const override
    {
        MetricsState state;
        {
            std::lock_guard lock(m_mutex);
            state = m_state;
        }
        return families(state);
    }

    template <typename Change> void Update(Change &&change)
    {
        std::lock_guard lock(m_mutex);
        change(m_state);
    }

private:
    mutable std::mutex m_mutex;
    MetricsState m_state;
};

MetricsExporter::MetricsExporter() : MetricsExporter(QString::fromUtf8(BuildConfig::Version)) {}

MetricsExporter::MetricsExporter(const QString &version) : m_collectable(std::make_shared<MetricsCollectable>())
{
    m_collectable->Update([&](MetricsState &state) { state.version = version.toStdString(); });
}

MetricsExporter::~MetricsExporter()
{
    Stop();
}

bool MetricsExporter::Listen(const QString &hostPort, QString *error)
{
    const QString value = hostPort.trimmed();
    if (m_exposer && value == m_listening)
        return true;
    Stop();
    if (value.isEmpty())
        return true;
    const std::optional<ListenTarget> address = parseListenAddress(value, error);
    if (!address)
        return false;

    std::string civetError;
    CivetCallbacks callbacks;
    callbacks.log_message = takeCivetLog;
    t_civetError = &civetError;
    try {
        m_exposer = std::make_unique<prometheus::Exposer>(
            std::vector<std::string>{"listening_ports", address->civetPort, "num_threads", "2"}, &callbacks);
    } catch (const std::exception &e) {
        t_civetError = nullptr;
        if (error)
            *error = Msg(Msgs::MetricsListenFailed)
                         .arg(value, QString::fromStdString(civetError.empty() ? std::string(e.what()) : civetError));
        return false;
    }
    t_civetError = nullptr;
    m_exposer->RegisterCollectable(m_collectable);
    m_listening = value;
    m_local = address->local;
    return true;
}

void MetricsExporter::Stop()
{
    if (!m_exposer)
        return;
    // The exposer's handler waits for a scrape it is serving, then its server stops its threads;
    // the knocks make the server's master thread see the stop at once.
    std::atomic<bool> stopped{false};
    std::thread knocker(knockUntil, std::cref(stopped), socketAddress(m_local, Port()));
    m_exposer.reset();
    stopped = true;
    knocker.join();
    m_listening.clear();
}

int MetricsExporter::Port() const
{
    if (!m_exposer)
        return 0;
    const std::vector<int> ports = m_exposer->GetListeningPorts();
    return ports.empty() ? 0 : ports.front();
}

void MetricsExporter::SetModemReachable(bool reachable)
{
    m_collectable->Update([&](MetricsState &state) {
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
    m_collectable->Update([&](MetricsState &state) {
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
    m_collectable->Update([](MetricsState &state) { state.line.reset(); });
}

void MetricsExporter::SetPppUp(std::optional<bool> up)
{
    m_collectable->Update([&](MetricsState &state) { state.pppUp = up; });
}

void MetricsExporter::SetWanAddress(const QString &address)
{
    const std::string text = address.trimmed().toStdString();
    m_collectable->Update([&](MetricsState &state) { state.wanAddress = text; });
}

void MetricsExporter::SetAlarmRules(const QStringList &rules)
{
    std::map<std::string, bool> kept;
    m_collectable->Update([&](MetricsState &state) {
        for (const QString &rule : rules) {
            const std::string name = rule.toStdString();
            const auto known = state.alarms.find(name);
            kept[name] = known != state.alarms.end() && known->second;
        }
        state.alarms.swap(kept);
    });
}

void MetricsExporter::SetAlarmActive(const QString &rule, bool active)
{
    const std::string name = rule.toStdString();
    m_collectable->Update([&](MetricsState &state) { state.alarms[name] = active; });
}

void MetricsExporter::AddSnmpInterfaceBytes(quint64 inBytes, quint64 outBytes)
{
    m_collectable->Update([&](MetricsState &state) {
        state.snmpBytes[SnmpIn] += inBytes;
        state.snmpBytes[SnmpOut] += outBytes;
        state.snmpShown = true;
    });
}

void MetricsExporter::HideSnmpInterface()
{
    m_collectable->Update([](MetricsState &state) { state.snmpShown = false; });
}

void MetricsExporter::SetDynDnsLastUpdate(const QDateTime &time)
{
    std::optional<double> seconds;
    if (time.isValid())
        seconds = double(time.toMSecsSinceEpoch()) / 1000.0;
    m_collectable->Update([&](MetricsState &state) { state.dynDnsSeconds = seconds; });
}

QByteArray MetricsExporter::Text() const
{
    const std::string text = prometheus::TextSerializer().Serialize(m_collectable->Collect());
    return QByteArray(text.data(), qsizetype(text.size()));
}
