/*
 * Hands each request to a module function looked up once; a failed lookup is kept and fails every
 * later request.
 */
#include "HttpClient.h"

#include "base/OwnModule.h"

HttpResult HttpGet(const HttpRequest &request)
{
    static const auto module =
        OwnModuleEntryOf<void (*)(const HttpRequest *, HttpResult *)>("tarmon-http", "tarmon_http_get");
    if (!module.function)
        return HttpResult::TransportFailure(module.error);
    HttpResult result;
    module.function(&request, &result);
    return result;
}
