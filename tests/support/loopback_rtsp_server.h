// A scripted RTSP camera on 127.0.0.1 for tests of the RTSP client: by default it
// answers every request with "RTSP/1.0 200 OK" and its CSeq, DESCRIBE with an SDP body
// (and a Content-Base header when one is set), SETUP with a Session header; a reply
// given for a request index replaces the default one.
#pragma once

#include "support/loopback_server.h"

#include <map>
#include <string>

namespace ytest {

struct RtspCameraScript {
    std::string sdp = "v=0\r\n"
                      "o=- 1 1 IN IP4 127.0.0.1\r\n"
                      "s=Loopback\r\n"
                      "m=video 0 RTP/AVP 96\r\n"
                      "a=rtpmap:96 H264/90000\r\n"
                      "a=fmtp:96 packetization-mode=1;profile-level-id=42e01e;sprop-parameter-sets=Z0LgHg==,aM4wpIA=\r\n"
                      "a=control:trackID=1\r\n";
    std::string contentBase;
    std::string session = "12345678;timeout=60";
    std::map<size_t, Reply> replies; // by request index
};

class LoopbackRtspServer {
public:
    explicit LoopbackRtspServer(RtspCameraScript script = {});

    int port() const { return server_.port(); }
    std::vector<std::string> requests() const { return server_.requests(); }
    bool waitForRequests(size_t count, std::chrono::milliseconds timeout) const
    {
        return server_.waitForRequests(count, timeout);
    }

    // "RTSP/1.0 200 OK" with the request's CSeq, the extra header lines (each ending in
    // CR LF) and the body with its Content-Length.
    static std::string ok(const std::string& request, const std::string& headers = "", const std::string& body = "");
    static Reply whole(const std::string& bytes) { return Reply{{ReplyPiece{bytes, {}}}, false, false}; }

private:
    Reply respond(const std::string& request, size_t index) const;

    RtspCameraScript script_;
    LoopbackServer server_;
};

} // namespace ytest
