#include "support/loopback_rtsp_server.h"

#include <cstring>

namespace ytest {

namespace {

std::string cseqOf(const std::string& request)
{
    size_t at = request.find("\r\nCSeq: ");
    if (at == std::string::npos) return "0";
    at += 8;
    return request.substr(at, request.find("\r\n", at) - at);
}

} // namespace

LoopbackRtspServer::LoopbackRtspServer(RtspCameraScript script)
    : script_(std::move(script)),
      server_([this](const std::string& request, size_t index) { return respond(request, index); })
{
}

std::string LoopbackRtspServer::ok(const std::string& request, const std::string& headers, const std::string& body)
{
    std::string text = "RTSP/1.0 200 OK\r\nCSeq: " + cseqOf(request) + "\r\n" + headers;
    if (!body.empty()) text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return text + "\r\n" + body;
}

Reply LoopbackRtspServer::respond(const std::string& request, size_t index) const
{
    auto scripted = script_.replies.find(index);
    if (scripted != script_.replies.end()) return scripted->second;
    if (request.rfind("DESCRIBE ", 0) == 0) {
        std::string base = script_.contentBase.empty() ? "" : "Content-Base: " + script_.contentBase + "\r\n";
        return whole(ok(request, base + "Content-Type: application/sdp\r\n", script_.sdp));
    }
    if (request.rfind("SETUP ", 0) == 0) return whole(ok(request, "Session: " + script_.session + "\r\n"));
    return whole(ok(request));
}

} // namespace ytest
