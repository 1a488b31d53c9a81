#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThread>
#include <memory>

// HTTP GET through Qt Network (QNetworkAccessManager). Nothing is loaded at start-up:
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

// One GET on a thread of its own; Finished comes on the thread that made the call, once the
// answer is complete, the time-out passed or the transport failed. Destroying the call abandons
// an exchange still running (the connection is closed) and waits for its thread.
// Only http and https; no redirect is followed (a 3xx answer's body is the answer); TLS
// certificates are verified; an HTTP error status is an answer, not a transport error. A module
// that cannot be opened is a transport error naming the reason.
class HttpCall final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HttpCall)
public:
    explicit HttpCall(HttpRequest request);
    ~HttpCall() override;

signals:
    void Finished(const HttpResult &result);

private:
    const HttpRequest m_request;
    HttpResult m_result; // the thread's until it finished
    std::unique_ptr<QThread> m_thread;
};
