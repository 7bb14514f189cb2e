#include "support/loopback_http_server.h"

#include <cstdlib>

namespace ytest {

namespace {

std::string requestLineOf(const std::string& request)
{
    return request.substr(0, request.find("\r\n"));
}

// The request line's target without its query: "GET /System.xml?..." -> "/System.xml".
std::string pathOf(const std::string& requestLine)
{
    size_t start = requestLine.find(' ');
    if (start == std::string::npos) return {};
    size_t end = requestLine.find_first_of("? ", start + 1);
    return requestLine.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

std::string percentDecoded(const std::string& text)
{
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            decoded += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer()
    : server_(std::make_unique<LoopbackServer>([this](const std::string& request, size_t) { return reply(request); }))
{
}

void LoopbackHttpServer::answer(const std::string& path, HttpAnswer answer)
{
    std::lock_guard<std::mutex> guard(mutex_);
    answers_[path] = std::move(answer);
}

std::string LoopbackHttpServer::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(port());
}

std::vector<std::string> LoopbackHttpServer::requestLines() const
{
    std::vector<std::string> lines;
    for (const std::string& request : server_->requests()) lines.push_back(requestLineOf(request));
    return lines;
}

bool LoopbackHttpServer::waitForRequests(size_t count, std::chrono::milliseconds timeout) const
{
    return server_->waitForRequests(count, timeout);
}

Reply LoopbackHttpServer::reply(const std::string& request)
{
    HttpAnswer answer;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        auto found = answers_.find(pathOf(requestLineOf(request)));
        if (found != answers_.end()) answer = found->second;
    }
    Reply reply;
    reply.silent = answer.silent;
    reply.pieces.push_back({"HTTP/1.1 200 OK\r\n" + answer.headers + "Content-Length: " +
                            std::to_string(answer.body.size()) + "\r\n\r\n" + answer.body});
    return reply;
}

std::string queryValue(const std::string& requestLine, const std::string& name)
{
    size_t query = requestLine.find('?');
    if (query == std::string::npos) return {};
    size_t end = requestLine.find(' ', query);
    std::string text = requestLine.substr(query + 1, end == std::string::npos ? std::string::npos : end - query - 1);
    size_t at = 0;
    while (at <= text.size()) {
        size_t next = text.find('&', at);
        std::string pair = text.substr(at, next == std::string::npos ? std::string::npos : next - at);
        if (pair.compare(0, name.size() + 1, name + "=") == 0) return percentDecoded(pair.substr(name.size() + 1));
        if (next == std::string::npos) break;
        at = next + 1;
    }
    return {};
}

} // namespace ytest
