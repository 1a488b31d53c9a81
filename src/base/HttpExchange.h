#pragma once

#include <string>
#include <utility>
#include <vector>

// One request as the program's web server hands it on: the method, the cleaned path (no "..",
// percent escapes decoded), the raw query, the client's numeric address and its Authorization
// header. The server bounds their sizes.
struct ServedRequest {
    std::string method, path, query, peer, authorization;
};

// What is sent back; status 0: the site leaves the request to the server (its own /metrics).
struct ServedReply {
    int status = 0;
    std::string contentType, body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// What serves the paths beside /metrics, asked on the web server's threads: it must be safe to
// call from several at once.
class HttpSite {
public:
    virtual ~HttpSite() = default;
    virtual ServedReply Answer(const ServedRequest &request) = 0;
};
