/*
 * Turns a copy of the metrics state into Prometheus text and answers HTTP requests through
 * civetweb. serve starts the server and registers answer for every path; answer reads the request,
 * offers it to the site, falls back to ownReply when the site leaves it, and has send write the
 * result. The worker threads share one MetricsServer and only read it, so its state and site are
 * filled in before the handler is registered, and it has to live until stop has ended those
 * threads. The program reaches all of this through the function table at the end.
 */
#include "MetricsServerModule.h"

#include <CivetServer.h>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <civetweb.h>
#include <netinet/in.h>
#include <prometheus/metric_family.h>
#include <prometheus/text_serializer.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using prometheus::ClientMetric;
using prometheus::MetricFamily;
using prometheus::MetricType;

// These three arrays are indexed by the enums, so their order must follow them: Down is 0 and
// gives "down", Fast is 1 and gives "fast".
constexpr const char *DirectionLabel[LineMetrics::DirectionCount] = {"down", "up"};
constexpr const char *PathLabel[LineMetrics::PathCount] = {"interleaved", "fast"};
constexpr const char *SnmpDirectionLabel[SnmpDirectionCount] = {"in", "out"};

// The family starts without series. families() pushes it whether or not a figure was added, and
// drops the empty ones at its end.
MetricFamily family(const char *name, const char *help, MetricType type)
{
    MetricFamily result;
    result.name = name;
    result.help = help;
    result.type = type;
    return result;
}

// The value goes into the field that matches the family's type, where the serializer looks for it,
// so the type must be set before the first add. Values are doubles: a total is exact up to 2^53.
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

// value x multiplier / divisor: tenths divided by 10 print as 8.7, not as 8.700000000000001.
void addPerDirection(MetricFamily &to, const LineMetrics::PerDirection &values, double multiplier, double divisor)
{
    // An unknown direction gets no series rather than a false 0. A rate of 8000 kbit/s gives 8000
    // x 125 / 1 = 1000000 bytes per second.
    for (int d = 0; d < LineMetrics::DirectionCount; ++d)
        if (values[d])
            add(to, *values[d] * multiplier / divisor, {{"direction", DirectionLabel[d]}});
}

// The figures of one scrape, in the order of the names' promise; a family without series is left out.
std::vector<MetricFamily> families(const MetricsState &state)
{
    std::vector<MetricFamily> all;
    // A reading stored while the modem counts as unreachable stays hidden until reachable is set.
    // The pointer looks into the caller's state, so nothing below copies the reading.
    const LineMetrics *line = state.reachable && state.line ? &*state.line : nullptr;
    if (line) {
        MetricFamily up = family("tarmon_dsl_up", "1 while the line is in showtime, 0 while it is down or training",
                                 MetricType::Gauge);
        // Unknown gives no series, while a known false gives 0; the two must not be merged.
        if (line->up)
            add(up, *line->up ? 1 : 0);
        all.push_back(std::move(up));
        // The rows hold references into *line, so the table must not outlive state. A new
        // per-direction figure needs only a row here, with the factor and divisor that take it to
        // the unit in its name.
        const struct {
            const char *name, *help;
            const LineMetrics::PerDirection &values;
            double multiplier, divisor;
        } perDirection[] = {
            {"tarmon_dsl_rate_bytes_per_second", "Line rate the modem trained, in bytes per second (its kbit/s x 125)",
             line->rateKbps, 125.0, 1.0},
            {"tarmon_dsl_attainable_rate_bytes_per_second",
             "Most the line could train at, in bytes per second (kbit/s x 125)", line->attainableKbps, 125.0, 1.0},
            {"tarmon_dsl_transmit_power_dbm", "Transmit power of each end, in dBm", line->transmitPowerDbm, 1.0, 1.0},
            {"tarmon_dsl_attenuation_db", "Line attenuation the modem reports, in decibels", line->attenuationTenths,
             1.0, 10.0},
            {"tarmon_dsl_margin_db", "Noise margin the modem reports, in decibels", line->marginTenths, 1.0, 10.0}};
        for (const auto &[name, help, values, multiplier, divisor] : perDirection) {
            MetricFamily gauge = family(name, help, MetricType::Gauge);
            addPerDirection(gauge, values, multiplier, divisor);
            all.push_back(std::move(gauge));
        }
        MetricFamily info = family(
            "tarmon_dsl_info", "The trained line: mode, annex, path, the far end's vendor and the DSL driver's release",
            MetricType::Gauge);
        // The value is a constant 1 and the facts are in the labels, so a change of mode or driver
        // shows up as a different series.
        if (line->info)
            add(info, 1,
                {{"mode", line->info->mode},
                 {"annex", line->info->annex},
                 {"path", line->info->path},
                 {"far_vendor", line->info->farEnd},
                 {"driver", line->info->driver}});
        all.push_back(std::move(info));

        // Both arrays are indexed by ErrorKind, so a new kind needs its name and its help at the
        // same position in each.
        static constexpr const char *ErrorName[LineMetrics::ErrorKindCount] = {
            "tarmon_dsl_crc_errors_total", "tarmon_dsl_fec_errors_total", "tarmon_dsl_hec_errors_total"};
        static constexpr const char *ErrorHelp[LineMetrics::ErrorKindCount] = {
            "Superframes with a CRC error since the program started, summed across resyncs",
            "Errors corrected by forward error correction since the program started, summed across resyncs",
            "ATM cells with a header (HEC) error since the program started, summed across resyncs"};
        // One family for each kind, with up to four series in it: two directions times two paths.
        // A path without a figure is skipped, so a line that reports only one path shows no zeros
        // for the other.
        for (int k = 0; k < LineMetrics::ErrorKindCount; ++k) {
            MetricFamily errors = family(ErrorName[k], ErrorHelp[k], MetricType::Counter);
            for (int d = 0; d < LineMetrics::DirectionCount; ++d)
                for (int p = 0; p < LineMetrics::PathCount; ++p)
                    if (const auto &total = line->errorTotals[k][d][p])
                        add(errors, double(*total), {{"direction", DirectionLabel[d]}, {"path", PathLabel[p]}});
            all.push_back(std::move(errors));
        }
        // These totals have no direction or path, so each family has at most one series, without
        // labels.
        const struct {
            const char *name, *help;
            const std::optional<quint64> &total;
        } seconds[] = {{"tarmon_dsl_errored_seconds_total",
                        "Seconds with an error since the program started, summed across resyncs",
                        line->erroredSecondsTotal},
                       {"tarmon_dsl_severely_errored_seconds_total",
                        "Seconds with many errors or a loss of signal since the program started, summed across resyncs",
                        line->severelyErroredSecondsTotal}};
        for (const auto &[name, help, total] : seconds) {
            MetricFamily counted = family(name, help, MetricType::Counter);
            if (total)
                add(counted, double(*total));
            all.push_back(std::move(counted));
        }
        MetricFamily resyncs = family("tarmon_dsl_resyncs_total", "Line resynchronisations since the program started",
                                      MetricType::Counter);
        if (line->resyncTotal)
            add(resyncs, double(*line->resyncTotal));
        all.push_back(std::move(resyncs));
        const struct {
            const char *name, *help;
            const std::optional<qint64> &time;
        } times[] = {{"tarmon_last_sample_timestamp_seconds",
                      "When the line was last read, in seconds since 1970 (UTC)", line->sampleTime},
                     {"tarmon_dsl_last_resync_timestamp_seconds",
                      "When the line last lost showtime, in seconds since 1970 (UTC)", line->lastResyncTime}};
        for (const auto &[name, help, time] : times) {
            MetricFamily moment = family(name, help, MetricType::Gauge);
            if (time)
                add(moment, double(*time));
            all.push_back(std::move(moment));
        }
        MetricFamily uptime =
            family("tarmon_dsl_line_uptime_seconds", "Time since the line last trained, in seconds", MetricType::Gauge);
        if (line->uptimeSeconds)
            add(uptime, double(*line->uptimeSeconds));
        all.push_back(std::move(uptime));
    }

    MetricFamily ppp =
        family("tarmon_ppp_up", "1 while the modem's PPP session is up, 0 while it is down", MetricType::Gauge);
    // reachable is tested here as well, since SetPppUp stores its value whether or not the modem
    // can be reached.
    if (state.reachable && state.pppUp)
        add(ppp, *state.pppUp ? 1 : 0);
    all.push_back(std::move(ppp));
    MetricFamily reachable = family("tarmon_modem_reachable",
                                    "1 when the last exchange with the modem succeeded; while 0 the line, PPP and WAN "
                                    "address metrics are left out",
                                    MetricType::Gauge);
    // Added whatever the state, so a scrape can tell an unreachable modem from a program that does
    // not answer.
    add(reachable, state.reachable ? 1 : 0);
    all.push_back(std::move(reachable));
    MetricFamily wan =
        family("tarmon_wan_address_info", "The modem's current WAN address, in the address label", MetricType::Gauge);
    if (state.reachable && !state.wanAddress.empty())
        add(wan, 1, {{"address", state.wanAddress}});
    all.push_back(std::move(wan));
    MetricFamily alarms =
        family("tarmon_alarm_active", "1 while the alarm of the rule label is raised, 0 otherwise", MetricType::Gauge);
    // The alarms, like the SNMP and DynDNS figures below, do not depend on reachable and are
    // served while the modem is away.
    for (const auto &[rule, active] : state.alarms)
        add(alarms, active ? 1 : 0, {{"rule", rule}});
    all.push_back(std::move(alarms));
    MetricFamily snmp =
        family("tarmon_snmp_interface_bytes_total",
               "Bytes the SNMP agent counted on the polled interface since the program started", MetricType::Counter);
    // Hiding takes away the series only; snmpBytes keeps its totals, so the next shown value
    // continues from them.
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

    // remove_if keeps the order of the families that stay. Without this step the text would carry
    // help and type lines for metrics that have no value.
    all.erase(std::remove_if(all.begin(), all.end(), [](const MetricFamily &f) { return f.metric.empty(); }),
              all.end());
    return all;
}

// civetweb's first complaint on the thread that starts a server (the cause; the later lines
// follow from it). Its worker threads log nothing: no error log file is set.
thread_local std::string *t_civetError = nullptr;

// Returning 1 tells civetweb that the message has been dealt with; 0 leaves it to civetweb's own
// logging, which is what happens on a thread that has no string set.
int takeCivetLog(const mg_connection *, const char *message)
{
    if (!t_civetError)
        return 0;
    // Later messages are swallowed, not appended, so the user reads the cause alone.
    if (t_civetError->empty())
        *t_civetError = message;
    return 1;
}

// Room for either address family; length tells connect how much of the storage is in use.
struct SocketAddress {
    sockaddr_storage address{};
    socklen_t length = 0;
};

// address: a numeric address as numericAddress gives it.
SocketAddress socketAddress(const std::string &address, int port)
{
    SocketAddress result;
    auto *in6 = reinterpret_cast<sockaddr_in6 *>(&result.address);
    if (::inet_pton(AF_INET6, address.c_str(), &in6->sin6_addr) == 1) {
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(quint16(port));
        result.length = sizeof(sockaddr_in6);
        return result;
    }
    auto *in4 = reinterpret_cast<sockaddr_in *>(&result.address);
    in4->sin_family = AF_INET;
    in4->sin_port = htons(quint16(port));
    ::inet_pton(AF_INET, address.c_str(), &in4->sin_addr);
    result.length = sizeof(sockaddr_in);
    return result;
}

// Connects to target and hangs up at once, again and again until done. civetweb's master thread
// sees a stop only when its poll of the listening socket returns, which without a connection
// coming in takes up to 2 s (its SOCKET_TIMEOUT_QUANTUM).
void knockUntil(const std::atomic<bool> &done, SocketAddress target)
{
    // Failures of socket and connect are ignored, since the next try follows 10 ms later. The flag
    // is read once a round, so the loop ends soon after it is set.
    while (!done.load()) {
        const int fd = ::socket(target.address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0) {
            ::connect(fd, reinterpret_cast<const sockaddr *>(&target.address), target.length);
            ::close(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The reply to a request the site leaves to the server: /metrics while state is served.
ServedReply ownReply(const ServedRequest &request, const SharedMetricsState *state)
{
    ServedReply reply;
    // Without state, /metrics is answered like an unknown path, with 404.
    if (request.path == "/metrics" && state) {
        // HEAD takes the same way as GET: the body is built so that its length can be announced,
        // and send leaves it out.
        if (request.method != "GET" && request.method != "HEAD") {
            reply.status = 405;
            reply.headers.emplace_back("Allow", "GET, HEAD");
            return reply;
        }
        reply.status = 200;
        reply.contentType = "text/plain; version=0.0.4; charset=utf-8";
        // Copy() holds the mutex only while copying. The text is made from the copy, so a slow
        // serialization does not hold up the setters.
        reply.body = prometheus::TextSerializer().Serialize(families(state->Copy()));
        return reply;
    }
    reply.status = 404;
    reply.contentType = "text/plain; charset=utf-8";
    reply.body = "Not found\n";
    return reply;
}

// The request as the site sees it; a missing part is empty.
ServedRequest requestOf(mg_connection *connection)
{
    const mg_request_info *info = mg_get_request_info(connection);
    ServedRequest request;
    // civetweb gives a null pointer for a part the request lacks, and a std::string must not be
    // built from null.
    request.method = info->request_method ? info->request_method : "";
    request.path = info->local_uri ? info->local_uri : "";
    request.query = info->query_string ? info->query_string : "";
    request.peer = info->remote_addr;
    if (const char *authorization = mg_get_header(connection, "Authorization"))
        request.authorization = authorization;
    return request;
}

void send(mg_connection *connection, const ServedRequest &request, const ServedReply &reply)
{
    // The head is put together first and goes out in one write; the empty line added last
    // separates it from the body.
    std::string head =
        "HTTP/1.1 " + std::to_string(reply.status) + " " + mg_get_response_code_text(connection, reply.status) + "\r\n";
    if (!reply.contentType.empty())
        head += "Content-Type: " + reply.contentType + "\r\n";
    // The length is that of the body even for HEAD, where no body follows. An empty body, as with
    // the 405 reply, announces 0.
    head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n";
    for (const auto &[name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    head += "\r\n";
    mg_write(connection, head.data(), head.size());
    if (request.method != "HEAD" && !reply.body.empty())
        mg_write(connection, reply.body.data(), reply.body.size());
}

} // namespace

// The order of the members matters: they are destroyed from the last to the first, so civet goes,
// and its threads end, while site and state are still there for a request being answered.
struct MetricsServer {
    std::shared_ptr<const SharedMetricsState> state; // null: no /metrics
    std::shared_ptr<HttpSite> site;                  // null: nothing beside /metrics
    std::unique_ptr<CivetServer> civet;
    std::string local;
};

namespace {

// Every request, on one of the server's threads.
int answer(mg_connection *connection, void *data)
{
    // data is the pointer serve gave when it registered the handler.
    const auto *server = static_cast<const MetricsServer *>(data);
    const ServedRequest request = requestOf(connection);
    ServedReply reply;
    if (server->site)
        reply = server->site->Answer(request);
    // Status 0 means that nobody has answered yet: there is no site, or the site left the request
    // to the server. With any other status the site's reply stands, for /metrics too.
    if (reply.status == 0)
        reply = ownReply(request, server->state.get());
    send(connection, request, reply);
    // A status other than 0 tells civetweb that the request is finished; 0 would make it go on and
    // handle the request itself.
    return reply.status;
}

// Returns a server that the caller owns and must hand to stop, or nullptr with the reason in
// *error, which must not be null here.
MetricsServer *serve(const std::string &civetPort, const std::string &local,
                     std::shared_ptr<const SharedMetricsState> state, std::shared_ptr<HttpSite> site,
                     std::string *error)
{
    std::string civetError;
    CivetCallbacks callbacks;
    callbacks.log_message = takeCivetLog;
    // Set just before the constructor, which starts the server on this thread. It points to a
    // local string, so both ways out of the try clear it.
    t_civetError = &civetError;
    auto server = std::make_unique<MetricsServer>();
    try {
        // A worker serves one connection until its request is read: more workers than a handful of
        // slow or idle clients, and a short time for a request, keep a scrape from waiting. No
        // document root: no file of the disk is ever served.
        server->civet = std::make_unique<CivetServer>(
            std::vector<std::string>{"listening_ports", civetPort, "num_threads", "16", "request_timeout_ms", "2000",
                                     "max_request_size", "16384"},
            &callbacks);
    } catch (const std::exception &e) {
        // civetweb's own message is preferred, as it names the cause; the exception's text stands
        // in when nothing was logged.
        t_civetError = nullptr;
        *error = civetError.empty() ? std::string(e.what()) : civetError;
        return nullptr;
    }
    t_civetError = nullptr;
    // The fields come before the registration below: once the handler is set, a worker may call
    // answer at any moment.
    server->state = std::move(state);
    server->site = std::move(site);
    server->local = local;
    // The pattern "**" matches every path, so choosing between the site, /metrics and 404 is left
    // to answer. The handler gets a plain pointer, which stays valid because the object is not
    // moved after this.
    mg_set_request_handler(const_cast<mg_context *>(server->civet->getContext()), "**", answer, server.get());
    return server.release();
}

// When port 0 was asked for, this is the port the system picked; without a listening socket it is
// 0.
int port(const MetricsServer *server)
{
    const std::vector<int> ports = server->civet->getListeningPorts();
    return ports.empty() ? 0 : ports.front();
}

void stop(MetricsServer *server)
{
    // The server waits for the requests it is serving, then stops its threads; the knocks make its
    // master thread see the stop at once.
    std::atomic<bool> stopped{false};
    // The port is read before the delete, while civet still exists, and the thread gets its own
    // copy of the address. stopped is passed by reference, so the thread must be joined before
    // this function returns.
    std::thread knocker(knockUntil, std::cref(stopped), socketAddress(server->local, port(server)));
    // Blocks until the server's threads have ended, so the knocker has to be running before it and
    // may be told to finish only after it.
    delete server;
    stopped = true;
    knocker.join();
}

// Needs no running server, only the state, and gives the same text as a scrape of that state.
std::string text(const MetricsState &state)
{
    return prometheus::TextSerializer().Serialize(families(state));
}

bool ipv6()
{
    return mg_check_feature(8) != 0; // civetweb's "IPv6" feature bit
}

} // namespace

// C linkage keeps the symbol's name as written, so that it can be looked up by the text in
// MetricsServerEntry.
extern "C" const MetricsServerFunctions *tarmon_metrics_functions()
{
    // The entries follow the order of the fields in MetricsServerFunctions. The table is static,
    // so the pointer stays valid after the return for as long as the module is loaded.
    static constexpr MetricsServerFunctions functions{serve, port, stop, text, ipv6};
    return &functions;
}
