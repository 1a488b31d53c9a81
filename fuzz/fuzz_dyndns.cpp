// The DynDNS server's answer, and the request built from a hostile server and domain setting.
#include "FuzzSupport.h"
#include "dyndns/DynDnsClient.h"
#include "settings/Settings.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static bool quiet = (fuzz::Quiet(), true);
    (void)quiet;
    const fuzz::Parts parts = fuzz::Split(fuzz::Bytes(data, size)); // a server setting, then the body
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = QString::fromUtf8(parts.body).split(lineEnd);
    InterpretDynDNSAnswer(lines.first(), fuzz::Moment());

    SConfig config;
    config.Server = FromAnsi(parts.head);
    config.Domain = lines.value(1);
    config.User = lines.value(2);
    config.Password = QStringLiteral("Zq9-secret-Zq9");
    DynDNSServiceHost(config.Server);
    const DynDNSRequest request = BuildDynDNSRequest(config, QStringLiteral("93.180.12.77"));
    const bool typedIn = config.Server.contains(config.Password) || config.Domain.contains(config.Password) ||
                         config.User.contains(config.Password);
    if (!typedIn && (request.url.contains(config.Password) || request.logUrl.contains(config.Password)))
        __builtin_trap(); // the password travels in the request's header, and the log shows stars
    return 0;
}
