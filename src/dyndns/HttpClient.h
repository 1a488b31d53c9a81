#pragma once

#include <QByteArray>
#include <QString>

// One blocking HTTP GET through libcurl's easy interface.
struct HttpRequest {
    QString url;            // without credentials
    QString user, password; // sent as Basic authorization
    QString userAgent;
    long timeoutMs = 0;
};

struct HttpResult {
    bool transportError = false; // no answer: refused, time-out, certificate, ...
    QString errorText;           // the transport error's description
    QByteArray body;             // at most MaxBodyBytes of the answer
};

inline constexpr qsizetype MaxBodyBytes = 64 * 1024;

// libcurl's one-time set-up; call once at start-up before any other thread exists.
bool InitHttpClient();

// Blocks until the answer is complete, the time-out passes or the transport fails.
HttpResult HttpGet(const HttpRequest &request);
