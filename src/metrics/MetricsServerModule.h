#pragma once

#include "MetricsState.h"
#include "base/HttpExchange.h"

#include <memory>
#include <string>

struct MetricsServer;

// The functions of the web server module (libtarmon-metrics.so: civetweb and prometheus-cpp's text
// format), opened when the program is first asked to serve or to write the metrics' text.
struct MetricsServerFunctions {
    // Serves on civetPort ("127.0.0.1:9788", "[::1]:0"); local is the numeric address where this
    // machine reaches it. Each request goes to site first (when there is one); what it leaves is
    // /metrics from state (when there is one), or 404. nullptr with civetweb's reason in *error.
    MetricsServer *(*serve)(const std::string &civetPort, const std::string &local,
                            std::shared_ptr<const SharedMetricsState> state, std::shared_ptr<HttpSite> site,
                            std::string *error);
    int (*port)(const MetricsServer *server); // the bound port
    // Waits for a scrape being served, then for the server's threads; deletes server.
    void (*stop)(MetricsServer *server);
    std::string (*text)(const MetricsState &state); // the exposition of state
    bool (*ipv6)();                                 // the web server was built with IPv6
};

// The module's one entry: extern "C" const MetricsServerFunctions *tarmon_metrics_functions().
inline constexpr char MetricsServerEntry[] = "tarmon_metrics_functions";
