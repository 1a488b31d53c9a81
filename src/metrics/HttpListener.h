#pragma once

#include "base/HttpExchange.h"
#include "i18n/Messages.h"

#include <QString>
#include <memory>

class SharedMetricsState;
struct MetricsServer;
struct MetricsServerFunctions;

// The texts a listener gives the user: a malformed value, an IPv6 address the web server was
// built without, a failure to listen (%1 the value, %2 the reason).
struct ListenTexts {
    MessageText badValue, noIpv6, failed;
};

// One listening web server of the module libtarmon-metrics.so (opened on first use): /metrics
// from a state, the other paths from a site, either of them or both. Belongs to one thread.
class HttpListener final {
public:
    explicit HttpListener(ListenTexts texts) : m_texts(texts) {}
    ~HttpListener() { Stop(); }
    HttpListener(const HttpListener &) = delete;
    HttpListener &operator=(const HttpListener &) = delete;

    // "127.0.0.1:9788", "0.0.0.0:9788" (every interface), "localhost:9788", "[::1]:9788"; port 0
    // takes a free port (Port() tells which). Empty: off (stops; true). The same address, state and
    // site it already serves: nothing changes. Otherwise the old server stops first. False with a
    // text for the user in *error (may be null).
    bool Listen(const QString &hostPort, std::shared_ptr<const SharedMetricsState> state,
                std::shared_ptr<HttpSite> site, QString *error);
    // Waits for the requests being served, then for the server's threads.
    void Stop();
    bool IsListening() const { return m_server != nullptr; }
    int Port() const; // the bound port; 0 while off

private:
    ListenTexts m_texts;
    MetricsServer *m_server = nullptr; // owned; the module deletes it when it stops
    QString m_listening;               // as given to Listen; empty while off
    std::shared_ptr<const SharedMetricsState> m_state;
    std::shared_ptr<HttpSite> m_site;
};

// The module's functions; null when it cannot be opened.
const MetricsServerFunctions *HttpServerModule();

// Whether a Listen value names an address of this machine's loopback (127.0.0.0/8, localhost, ::1).
bool IsLoopbackListen(const QString &hostPort);
// Whether two Listen values name the same address and port ("localhost:9788", "127.0.0.1:9788").
bool SameListen(const QString &a, const QString &b);
