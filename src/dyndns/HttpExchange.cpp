#include "HttpClient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

// Failures of the connection itself (refused, host not found, closed early, TLS, proxy) and
// answers that are not HTTP. The HTTP statuses Qt reports as errors (4xx, 5xx) are answers.
bool transportLevel(QNetworkReply::NetworkError error)
{
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
           error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::ProtocolFailure;
}

HttpResult exchange(const HttpRequest &request)
{
    const QUrl url(request.url, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (url.isValid() && scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return HttpResult::TransportFailure(QStringLiteral("Protocol \"%1\" not supported").arg(scheme));
    if (!url.isValid() || url.host().isEmpty())
        return HttpResult::TransportFailure(QStringLiteral("URL using bad/illegal format or missing URL"));

    QNetworkRequest get(url);
    // The credentials go in this request's Authorization header, never in the URL. No redirect
    // is followed, so they reach no other host. TLS certificates are verified: Qt's default, and
    // no SSL error is ever ignored.
    get.setRawHeader("Authorization", "Basic " + (request.user.toUtf8() + ':' + request.password.toUtf8()).toBase64());
    get.setHeader(QNetworkRequest::UserAgentHeader, request.userAgent);
    get.setRawHeader("Accept", "*/*");
    // The body as sent: an answer is a few lines, and nothing is inflated.
    get.setRawHeader("Accept-Encoding", "identity");
    get.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    get.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    get.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

    QNetworkAccessManager manager;
    const std::unique_ptr<QNetworkReply> reply(manager.get(get));
    HttpResult result;
    qint64 received = 0;
    const auto collect = [&] {
        // The rest of an oversized answer is read and dropped: only its first line matters.
        while (reply->bytesAvailable() > 0) {
            const QByteArray data = reply->read(16 * 1024);
            received += data.size();
            const qsizetype room = std::max<qsizetype>(MaxBodyBytes - result.body.size(), 0);
            result.body.append(data.first(std::min(data.size(), room)));
        }
    };
    QEventLoop loop;
    QObject::connect(reply.get(), &QIODevice::readyRead, &loop, collect);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The time-out covers the whole exchange: connection, request and the entire answer.
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort(); // finishes the reply
    });
    if (request.timeoutMs > 0)
        deadline.start(std::chrono::milliseconds(request.timeoutMs));
    if (!reply->isFinished())
        loop.exec();
    collect();

    if (timedOut)
        return HttpResult::TransportFailure(
            QStringLiteral("Operation timed out after %1 milliseconds with %2 bytes received")
                .arg(request.timeoutMs)
                .arg(received));
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (!answered || transportLevel(reply->error()))
        return HttpResult::TransportFailure(reply->errorString());
    return result;
}

} // namespace

// The module's entry, found by name (HttpCall). It runs on the call's own thread, so none of the
// program's other events runs in this event loop; quitting that thread abandons the exchange.
extern "C" void tarmon_http_get(const HttpRequest *request, HttpResult *answer)
{
    *answer = exchange(*request);
}
