#include "HttpClient.h"

#include "base/OwnModule.h"

namespace {
// Runs on the call's thread: the module's exchange runs its event loop there.
HttpResult get(const HttpRequest &request)
{
    static const auto module =
        OwnModuleEntryOf<void (*)(const HttpRequest *, HttpResult *)>("tarmon-http", "tarmon_http_get");
    if (!module.function)
        return HttpResult::TransportFailure(module.error);
    HttpResult result;
    module.function(&request, &result);
    return result;
}
} // namespace

HttpCall::HttpCall(HttpRequest request)
    : m_request(std::move(request)), m_thread(QThread::create([this] { m_result = get(m_request); }))
{
    m_thread->setObjectName(QStringLiteral("HttpGet"));
    // Queued to this object's thread: the result is read after the thread wrote it.
    connect(m_thread.get(), &QThread::finished, this, [this] { emit Finished(m_result); });
    m_thread->start();
}

HttpCall::~HttpCall()
{
    m_thread->quit(); // ends the exchange's event loop, which drops the connection
    m_thread->wait();
}
