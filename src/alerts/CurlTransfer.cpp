// The module that links libcurl: one transfer per call, on the caller's thread.
#include "AlertTransfer.h"

#include <curl/curl.h>

#include <cstring>
#include <memory>

namespace {

// One deleter for both curl types, chosen by the pointer's type. unique_ptr doesn't call it for
// null, as with an empty list.
struct CurlFree {
    void operator()(CURL *curl) const { curl_easy_cleanup(curl); }
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

// The mail's bytes as curl reads them.
struct Upload {
    // A reference, not a copy: the request's body must outlive the transfer.
    const QByteArray &data;
    qsizetype sent = 0;
};

// Called by curl until it returns 0, which marks the end of the mail. A body of 100 bytes read
// through a buffer of 64 gives 64, 36 and then 0.
size_t readUpload(char *buffer, size_t size, size_t count, void *user)
{
    auto *upload = static_cast<Upload *>(user);
    const qsizetype n = std::min<qsizetype>(qsizetype(size * count), upload->data.size() - upload->sent);
    std::memcpy(buffer, upload->data.constData() + upload->sent, size_t(n));
    upload->sent += n;
    return size_t(n);
}

// The answer's body is not needed: read and dropped.
size_t dropAnswer(char *, size_t size, size_t count, void *)
{
    // Any other number than the one offered would make curl end the transfer with a write error.
    return size * count;
}

// Called by curl regularly during the transfer, also while it waits; a result other than 0 ends it
// with an error. Without a flag the transfer can't be stopped early.
int abortWhenAsked(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto *abort = static_cast<const std::atomic<bool> *>(user);
    return abort && *abort ? 1 : 0;
}

// curl copies each string, but the list itself belongs to the caller. No items give null, which
// curl takes as no list.
curl_slist *listOf(const QList<QByteArray> &items)
{
    curl_slist *list = nullptr;
    for (const QByteArray &item : items)
        list = curl_slist_append(list, item.constData());
    return list;
}

AlertResult transfer(const AlertRequest &request)
{
    // Once per process, before any other use of curl; a static's initialisation is also guarded
    // against two threads arriving together. A failure is kept and reported by each later call.
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    AlertResult result;
    if (initialised != CURLE_OK) {
        result.error = QString::fromUtf8(curl_easy_strerror(initialised));
        return result;
    }
    const std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    if (!curl) {
        result.error = QStringLiteral("curl_easy_init");
        return result;
    }
    CURL *c = curl.get();
    char error[CURL_ERROR_SIZE] = {};
    const bool mail = request.kind == AlertRequest::Kind::Mail;
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    // Keeps curl from using signals for its time-outs, which would not suit a transfer off the
    // main thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_URL, request.url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, mail ? "smtp,smtps" : "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // Connecting gets at most 15 seconds of the whole: with a time-out of 30 it is 15, with one of
    // 10 it is 10.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, std::min(request.timeoutSeconds, 15L));
    curl_easy_setopt(c, CURLOPT_TIMEOUT, request.timeoutSeconds);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, dropAnswer);
    // Despite its name this turns the progress callback on: by default curl doesn't call it, and
    // the abort flag would go unread.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, abortWhenAsked);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool> *>(request.abort));
    if (!request.caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, request.caFile.constData());
    // Both lists must live until curl_easy_perform() has returned, since curl keeps only the
    // pointers.
    const std::unique_ptr<curl_slist, CurlFree> headers(listOf(request.headers));
    const std::unique_ptr<curl_slist, CurlFree> recipients(listOf(request.mailTo));
    Upload upload{request.body};
    if (mail) {
        // With CURLUSESSL_ALL the transfer fails when the server can't upgrade, rather than going
        // on to the login in plain text.
        curl_easy_setopt(c, CURLOPT_USE_SSL, request.startTls ? long(CURLUSESSL_ALL) : long(CURLUSESSL_NONE));
        if (!request.user.isEmpty()) {
            curl_easy_setopt(c, CURLOPT_USERNAME, request.user.constData());
            curl_easy_setopt(c, CURLOPT_PASSWORD, request.password.constData());
        }
        curl_easy_setopt(c, CURLOPT_MAIL_FROM, request.mailFrom.constData());
        curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c, CURLOPT_READFUNCTION, readUpload);
        curl_easy_setopt(c, CURLOPT_READDATA, &upload);
        // Lets curl announce the size to a server that supports it before the mail is sent.
        curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(request.body.size()));
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
        // Makes the request a POST. curl doesn't copy the body, which is why the request must stay
        // unchanged until the transfer ends.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.constData());
        // Without a size curl would measure the body as a C string and stop at a zero byte.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    }
    const CURLcode code = curl_easy_perform(c);
    if (code != CURLE_OK) {
        // The buffer holds the more detailed reason when curl wrote one; it starts zeroed, so an
        // empty one means falling back to the general text of the code.
        result.error = QString::fromUtf8(error[0] ? error : curl_easy_strerror(code));
        return result;
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // curl reports success for any HTTP answer, so the status decides here. As redirects aren't
    // followed, a 302 ends as "HTTP 302". For mail curl's own result is enough.
    if (!mail && status >= 300) {
        result.error = QStringLiteral("HTTP %1").arg(status);
        return result;
    }
    result.delivered = true;
    return result;
}

} // namespace

// C linkage keeps the name plain, so that SendAlert() can find it by its text. The lookup can't
// check the parameters: they must match the function type given there, and both sides must be
// built with the same AlertRequest and AlertResult.
extern "C" Q_DECL_EXPORT void tarmon_alerts_send(const AlertRequest *request, AlertResult *result)
{
    *result = transfer(*request);
}
