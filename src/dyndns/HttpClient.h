#pragma once

#include <QByteArray>
#include <QString>

// One blocking HTTP GET through Qt Network (QNetworkAccessManager). Nothing is loaded at start-up:
// the first request opens the module that links Qt Network (libtarmon-http.so), which loads Qt's
// TLS back end only for https://.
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

    static HttpResult TransportFailure(const QString &text)
    {
        HttpResult result;
        result.transportError = true;
        result.errorText = text;
        return result;
    }
};

inline constexpr qsizetype MaxBodyBytes = 64 * 1024;

// Blocks until the answer is complete, the time-out passes or the transport fails; the request
// runs on a thread of its own meanwhile, so no event of the caller's thread runs in between.
// Only http and https; no redirect is followed (a 3xx answer's body is the answer); TLS
// certificates are verified; an HTTP error status is an answer, not a transport error. A module
// that cannot be opened is a transport error naming the reason.
HttpResult HttpGet(const HttpRequest &request);
