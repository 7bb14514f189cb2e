#include "support/loopback_http_stream.h"

#include <strings.h>

namespace ytest {

Reply httpStreamReply(std::vector<ReplyPiece> body, HttpStreamEnd end, const std::string& contentType)
{
    Reply reply;
    reply.pieces.push_back({"HTTP/1.0 200 OK\r\nContent-Type: " + contentType + "\r\n\r\n"});
    for (ReplyPiece& piece : body) reply.pieces.push_back(std::move(piece));
    // Without closing, the server waits for a further request that never comes: the
    // connection stays open and silent.
    reply.closeAfter = end == HttpStreamEnd::close;
    return reply;
}

std::string httpHeader(const std::string& request, const std::string& name)
{
    size_t lineStart = request.find("\r\n");
    while (lineStart != std::string::npos) {
        lineStart += 2;
        size_t lineEnd = request.find("\r\n", lineStart);
        if (lineEnd == std::string::npos || lineEnd == lineStart) break;
        std::string line = request.substr(lineStart, lineEnd - lineStart);
        if (line.size() > name.size() + 1 && strncasecmp(line.c_str(), name.c_str(), name.size()) == 0 &&
            line[name.size()] == ':') {
            size_t value = line.find_first_not_of(' ', name.size() + 1);
            return value == std::string::npos ? std::string() : line.substr(value);
        }
        lineStart = lineEnd;
    }
    return {};
}

std::string httpTarget(const std::string& request)
{
    size_t start = request.find(' ');
    if (start == std::string::npos) return {};
    size_t end = request.find(' ', start + 1);
    return request.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

} // namespace ytest
