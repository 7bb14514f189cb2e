// A scripted HTTP server on 127.0.0.1 for tests of HTTP clients: it answers each GET by
// the path of its request line (the text before "?"), with the header lines and body set
// for that path (200 with an empty body for a path not set), and records every request
// line. A path can be set to stay silent.
#pragma once

#include "support/loopback_server.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ytest {

struct HttpAnswer {
    std::string headers; // header lines after the status line, each ending in "\r\n"
    std::string body;
    bool silent = false; // accept the request and never answer
};

class LoopbackHttpServer {
public:
    LoopbackHttpServer();

    void answer(const std::string& path, HttpAnswer answer);
    int port() const { return server_->port(); }
    // "http://127.0.0.1:<port>"
    std::string baseUrl() const;
    // The request lines received, in order.
    std::vector<std::string> requestLines() const;
    bool waitForRequests(size_t count, std::chrono::milliseconds timeout) const;

private:
    Reply reply(const std::string& request);

    mutable std::mutex mutex_;
    std::map<std::string, HttpAnswer> answers_;
    std::unique_ptr<LoopbackServer> server_;
};

// The value of name in a request line's query, percent-decoded ("" when absent).
std::string queryValue(const std::string& requestLine, const std::string& name);

} // namespace ytest
