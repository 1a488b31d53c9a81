#include "HttpClient.h"

#include <curl/curl.h>
#include <memory>

namespace {
size_t collectBody(char *data, size_t size, size_t count, void *target)
{
    auto *body = static_cast<QByteArray *>(target);
    const size_t bytes = size * count;
    // The rest of an oversized answer is read and dropped: only its first line matters.
    const qsizetype room = MaxBodyBytes - body->size();
    body->append(data, qsizetype(std::min<size_t>(bytes, size_t(std::max<qsizetype>(room, 0)))));
    return bytes;
}
} // namespace

bool InitHttpClient()
{
    return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

HttpResult HttpGet(const HttpRequest &request)
{
    HttpResult result;
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        result.transportError = true;
        result.errorText = QString::fromUtf8(curl_easy_strerror(CURLE_FAILED_INIT));
        return result;
    }
    const QByteArray url = request.url.toUtf8(), user = request.user.toUtf8(), password = request.password.toUtf8(),
                     agent = request.userAgent.toUtf8();
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CURL *h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
    curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(h, CURLOPT_USERAGENT, agent.constData());
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, request.timeoutMs);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collectBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &result.body);
    const CURLcode code = curl_easy_perform(h);
    if (code != CURLE_OK) {
        result.transportError = true;
        result.errorText = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
    }
    return result;
}
