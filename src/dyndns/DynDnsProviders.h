#pragma once

#include <QString>
#include <QVector>

// An update service that speaks the dyndns2 protocol at "/nic/update" of its server.
struct DynDNSProvider {
    QString name;
    QString server; // the [DynDNS] Server value it stands for; empty for "other"
};

// The known services in the order the settings page lists them, then "other" (message 711),
// which leaves the server field as the user wrote it.
QVector<DynDNSProvider> DynDNSProviders();
// The entry whose update server has the host of server (case-insensitive), whatever its scheme,
// with no port or a standard one; the index of "other" (the last) for any other server.
int DynDNSProviderIndex(const QString &server);

// Whether requests to server travel without TLS: an "http://" URL, or a bare host, which means
// "http://" (DynDNSBaseUrl). An empty server is none of them, nor the start of "https://" that a
// user is still typing.
bool DynDNSServerIsPlainHttp(const QString &server);
// The warning the settings page shows beside such a server (message 712).
QString DynDNSPlainHttpWarning();
