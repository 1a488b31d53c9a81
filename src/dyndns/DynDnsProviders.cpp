#include "DynDnsProviders.h"

#include "DynDnsClient.h"
#include "i18n/Translator.h"

#include <QUrl>
#include <iterator>

namespace {
struct KnownProvider {
    const char *name;
    const char *server;
};
// Services that answer the dyndns2 protocol at /nic/update, the path the client always asks for.
constexpr KnownProvider Known[] = {
    {"Dyn (dyndns.org)", "https://members.dyndns.org"},
    {"No-IP", "https://dynupdate.no-ip.com"},
    {"DNS-O-Matic", "https://updates.dnsomatic.com"},
    {"Dynu", "https://api.dynu.com"},
    {"Hurricane Electric", "https://dyn.dns.he.net"},
    {"selfHOST", "https://carol.selfhost.de"},
    {"SPDYN", "https://update.spdyn.de"},
    {"nsupdate.info", "https://ipv4.nsupdate.info"},
};

// The host of a server value when it names no port or a standard one (80, 443); empty otherwise,
// so that a known host with a port of its own counts as the user's own server.
QString standardHost(const QString &server)
{
    const QUrl url(DynDNSBaseUrl(server));
    const int port = url.port();
    return port == -1 || port == 80 || port == 443 ? url.host().toLower() : QString();
}
} // namespace

QVector<DynDNSProvider> DynDNSProviders()
{
    QVector<DynDNSProvider> providers;
    for (const KnownProvider &known : Known)
        providers.append({QString::fromUtf8(known.name), QString::fromLatin1(known.server)});
    providers.append({Msg(Msgs::DynDNSProviderOther), QString()});
    return providers;
}

int DynDNSProviderIndex(const QString &server)
{
    const int other = int(std::size(Known));
    const QString host = server.trimmed().isEmpty() ? QString() : standardHost(server);
    for (int i = 0; i < other && !host.isEmpty(); ++i)
        if (standardHost(QString::fromLatin1(Known[i].server)) == host)
            return i;
    return other;
}

bool DynDNSServerIsPlainHttp(const QString &server)
{
    const QString trimmed = server.trimmed();
    const QString tls = QStringLiteral("https://");
    return !trimmed.isEmpty() && !trimmed.startsWith(tls, Qt::CaseInsensitive) &&
           !tls.startsWith(trimmed, Qt::CaseInsensitive);
}

QString DynDNSPlainHttpWarning()
{
    return Msg(Msgs::DynDNSPlainHttp);
}
