#include "HttpClient.h"

#include "base/OwnModule.h"

namespace {

using HttpGetFunction = void (*)(const HttpRequest *, HttpResult *);

struct HttpModule {
    HttpGetFunction get = nullptr;
    QString error;
};

const HttpModule &httpModule()
{
    static const HttpModule module = [] {
        HttpModule opened;
        opened.get =
            reinterpret_cast<HttpGetFunction>(OwnModuleFunction("tarmon-http", "tarmon_http_get", &opened.error));
        return opened;
    }();
    return module;
}

} // namespace

HttpResult HttpGet(const HttpRequest &request)
{
    const HttpModule &module = httpModule();
    if (!module.get)
        return HttpResult::TransportFailure(module.error);
    HttpResult result;
    module.get(&request, &result);
    return result;
}
