// An RTSP camera on 127.0.0.1 that streams: it answers OPTIONS, DESCRIBE (with its SDP),
// SETUP (remembering the client port of the Transport header) and TEARDOWN, and from
// PLAY on sends its RTP datagrams to 127.0.0.1 on that port, one picture (datagrams up
// to one with the marker bit) per frame interval, over and over, until TEARDOWN or its
// end. Sequence numbers and time stamps go on rising across the repeats.
#pragma once

#include "support/loopback_server.h"
#include "support/payload_fixtures.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ytest {

struct RtspStreamScript {
    std::string sdp; // "$URL" stands for the server's URL (absolute control attributes)
    std::vector<std::vector<uint8_t>> datagrams; // RTP, network order
    std::chrono::microseconds frameInterval{40000};
    bool silentAfterPlay = false;   // answers PLAY but sends no RTP
    bool absoluteSetupOnly = false; // a SETUP whose URL is not absolute gets "404 Not Found"
    std::string describeHeaders;    // further header lines of the DESCRIBE answer ("$URL" as above)
};

// The script of a coded stream: its SDP (payload type 96 H.264 or 26 JPEG, control
// "trackID=1") and the RTP muxer's datagrams.
RtspStreamScript streamScript(const payloadtest::CodedStream& stream, bool h264);

class LoopbackRtspStreamServer {
public:
    explicit LoopbackRtspStreamServer(RtspStreamScript script);
    ~LoopbackRtspStreamServer();
    LoopbackRtspStreamServer(const LoopbackRtspStreamServer&) = delete;
    LoopbackRtspStreamServer& operator=(const LoopbackRtspStreamServer&) = delete;

    // "rtsp://127.0.0.1:<port>" followed by path.
    std::string url(const std::string& path = "") const;
    std::vector<std::string> requests() const { return server_.requests(); }
    // The requests whose request line begins with method (such as "OPTIONS ").
    size_t countRequests(const std::string& method) const;
    // Pictures sent since the server was made.
    int picturesSent() const { return pictures_; }

private:
    Reply respond(const std::string& request);
    void startSending(int clientPort);
    void stopSending();
    void send(int clientPort);

    RtspStreamScript script_;
    int clientPort_ = 0;
    std::atomic<bool> sending_{false};
    std::atomic<int> pictures_{0};
    uint16_t sequence_ = 0;
    uint32_t timestampBase_ = 0;
    std::mutex senderLock_; // guards sender_ and closed_ between the server thread and the owner
    bool closed_ = false;
    std::thread sender_;
    LoopbackServer server_; // last: its thread calls respond until it is destroyed
};

} // namespace ytest
