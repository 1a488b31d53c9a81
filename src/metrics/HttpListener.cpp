/*
 * Runs one web server through the function table of a separately opened module, and parses the
 * Listen values that say where it listens. A value is first reduced to a numeric address and port;
 * starting a server, the loopback test and the comparison of two values all build on that form.
 * Starting stores the server handle together with its value, state and site, and stopping clears
 * all four, so a set handle also means that the module is open.
 */
#include "HttpListener.h"

#include "MetricsServerModule.h"
#include "base/OwnModule.h"
#include "i18n/Translator.h"

#include <QRegularExpression>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <utility>

namespace {

using ServerEntry = const MetricsServerFunctions *(*)();

// The web server's module, opened on first use.
const OwnModuleEntry<ServerEntry> &serverModule()
{
    // Initialised once: later calls get the same result, a failure to open included.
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
    // Converting to bytes and back gives each address one spelling, so that texts can be compared:
    // 0:0:0:0:0:0:0:1 becomes ::1.
    if (::inet_pton(family, text.toLatin1().constData(), &bytes) != 1 ||
        !::inet_ntop(family, &bytes, canonical, sizeof canonical))
        return {};
    return canonical;
}

struct ParsedListen {
    std::string address; // numeric
    bool ipv6 = false;
    int port = 0;
};

// The numeric address and port of a Listen value; empty when it is malformed.
std::optional<ParsedListen> parseListen(const QString &value)
{
    // An IPv6 address must stand in brackets, because a host without them may hold no colon. The
    // port is required.
    static const QRegularExpression form(QStringLiteral(R"(^(?:\[([0-9A-Fa-f:.]+)\]|([^:\[\]]+)):(\d{1,5})$)"));
    static const QRegularExpression ipv4(QStringLiteral(R"(^\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3}$)"));
    const QRegularExpressionMatch match = form.match(value);
    if (!match.hasMatch())
        return std::nullopt;
    ParsedListen parsed;
    parsed.port = match.captured(3).toInt();
    // Five digits reach 99999, beyond the largest port.
    if (parsed.port > 65535)
        return std::nullopt;
    if (match.hasCaptured(1)) {
        parsed.address = numericAddress(AF_INET6, match.captured(1));
        parsed.ipv6 = true;
    } else {
        QString host = match.captured(2);
        if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
            host = QStringLiteral("127.0.0.1");
        // No name but localhost is looked up: any other leaves the address empty and is refused
        // below.
        if (ipv4.match(host).hasMatch())
            parsed.address = numericAddress(AF_INET, host);
    }
    if (parsed.address.empty())
        return std::nullopt;
    return parsed;
}

// The address of a Listen value, or a text for the user.
std::optional<ListenTarget> listenTarget(const QString &value, const MetricsServerFunctions &server,
                                         const ListenTexts &texts, QString *error)
{
    const auto bad = [&](const MessageText &message) {
        if (error)
            *error = Msg(message).arg(value);
        return std::nullopt;
    };
    const std::optional<ParsedListen> parsed = parseListen(value);
    if (!parsed)
        return bad(texts.badValue);
    const std::string portText = std::to_string(parsed->port);
    if (parsed->ipv6) {
        if (!server.ipv6())
            return bad(texts.noIpv6);
        // The wildcard address means every interface and is no destination to connect to, so the
        // local address becomes the loopback one. The brackets keep the address's colons apart
        // from the port's.
        return ListenTarget{"[" + parsed->address + "]:" + portText, parsed->address == "::" ? "::1" : parsed->address};
    }
    return ListenTarget{parsed->address + ":" + portText, parsed->address == "0.0.0.0" ? "127.0.0.1" : parsed->address};
}

} // namespace

const MetricsServerFunctions *HttpServerModule()
{
    const auto &module = serverModule();
    return module.function ? module.function() : nullptr;
}

bool IsLoopbackListen(const QString &hostPort)
{
    const std::optional<ParsedListen> parsed = parseListen(hostPort.trimmed());
    if (!parsed)
        return false;
    return parsed->ipv6 ? parsed->address == "::1" : parsed->address.rfind("127.", 0) == 0;
}

bool SameListen(const QString &a, const QString &b)
{
    const std::optional<ParsedListen> first = parseListen(a.trimmed()), second = parseListen(b.trimmed());
    // A malformed value equals nothing, not even itself.
    return first && second && first->address == second->address && first->port == second->port;
}

bool HttpListener::Listen(const QString &hostPort, std::shared_ptr<const SharedMetricsState> state,
                          std::shared_ptr<HttpSite> site, QString *error)
{
    const QString value = hostPort.trimmed();
    if (m_server && value == m_listening && state == m_state && site == m_site)
        return true;
    // The old server goes first, since the new one may need the same port. When a later step
    // fails, the listener therefore stays off.
    Stop();
    if (value.isEmpty())
        return true;
    const auto &module = serverModule();
    if (!module.function) {
        if (error)
            *error = Msg(m_texts.failed).arg(value, module.error);
        return false;
    }
    const std::optional<ListenTarget> address = listenTarget(value, *module.function(), m_texts, error);
    if (!address)
        return false;
    std::string serverError;
    // State and site are passed as copies here and moved into the members only once the server
    // runs, so a failed start leaves the members empty.
    m_server = module.function()->serve(address->civetPort, address->local, state, site, &serverError);
    if (!m_server) {
        if (error)
            *error = Msg(m_texts.failed).arg(value, QString::fromStdString(serverError));
        return false;
    }
    m_listening = value;
    m_state = std::move(state);
    m_site = std::move(site);
    return true;
}

void HttpListener::Stop()
{
    // A server exists only if the module was opened, so its function needs no check below.
    if (!m_server)
        return;
    serverModule().function()->stop(std::exchange(m_server, nullptr));
    m_listening.clear();
    // Released only after the server has stopped, since requests may use the state and site until
    // then.
    m_state.reset();
    m_site.reset();
}

int HttpListener::Port() const
{
    return m_server ? serverModule().function()->port(m_server) : 0;
}
