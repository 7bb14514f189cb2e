/*
 * Turns a coded stream into an SDP and a list of RTP datagrams, then plays them to one client over
 * loopback. Requests arrive on the server's thread in respond, where SETUP stores the client port
 * and PLAY hands it to a sender thread that loops over the datagrams until it is told to stop. The
 * sender alone touches the sequence number and timestamp base, and an earlier sender is joined
 * before a new one starts, so these need no lock.
 */
#include "support/rtsp_stream_server.h"

#include "support/loopback_rtsp_server.h"

#include <cstdlib>
#include <initializer_list>
#include <cstring>

namespace ytest {

namespace {

std::string requestUrl(const std::string& request)
{
    size_t begin = request.find(' ');
    if (begin == std::string::npos) return {};
    size_t end = request.find(' ', begin + 1);
    return request.substr(begin + 1, end == std::string::npos ? std::string::npos : end - begin - 1);
}

// Reads the first port of the pair, since atoi stops at the dash: "client_port=5000-5001" gives
// 5000. Without the field the result is 0.
int clientPortOf(const std::string& request)
{
    size_t at = request.find("client_port=");
    return at == std::string::npos ? 0 : std::atoi(request.c_str() + at + 12);
}

bool hasMarker(const std::vector<uint8_t>& datagram)
{
    return datagram.size() >= 12 && (datagram[1] & 0x80) != 0;
}

} // namespace

RtspStreamScript streamScript(const payloadtest::CodedStream& stream, bool h264)
{
    payloadtest::RtpStream rtp = payloadtest::muxRtp(stream, h264, 1400);
    RtspStreamScript script;
    std::string media = h264 ? "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=fmtp:96 " + rtp.fmtp + "\r\n"
                             : "m=video 0 RTP/AVP 26\r\na=rtpmap:26 JPEG/90000\r\n";
    script.sdp = "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=Loopback\r\nt=0 0\r\n" + media + "a=control:trackID=1\r\n";
    // The second byte also holds the marker bit, so payload type 96 appears as 96 or 224 and type
    // 26 as 26 or 154, all outside the RTCP range.
    for (const std::vector<uint8_t>& datagram : rtp.datagrams) {
        // RTCP (payload types 200-204 in the second byte) is not part of the stream.
        if (datagram.size() >= 12 && (datagram[1] < 200 || datagram[1] > 204)) script.datagrams.push_back(datagram);
    }
    return script;
}

LoopbackRtspStreamServer::LoopbackRtspStreamServer(RtspStreamScript script)
    : script_(std::move(script)), server_([this](const std::string& request, size_t) { return respond(request); })
{
}

LoopbackRtspStreamServer::~LoopbackRtspStreamServer()
{
    // Holding the lock while joining cannot deadlock, because send never takes it. Once closed_ is
    // set, a PLAY still being handled starts no new thread.
    std::lock_guard<std::mutex> guard(senderLock_);
    closed_ = true;
    sending_ = false;
    if (sender_.joinable()) sender_.join();
}

std::string LoopbackRtspStreamServer::url(const std::string& path) const
{
    return "rtsp://127.0.0.1:" + std::to_string(server_.port()) + path;
}

size_t LoopbackRtspStreamServer::countRequests(const std::string& method) const
{
    size_t count = 0;
    for (const std::string& request : server_.requests()) count += request.rfind(method, 0) == 0 ? 1 : 0;
    return count;
}

Reply LoopbackRtspStreamServer::respond(const std::string& request)
{
    using Server = LoopbackRtspServer;
    if (request.rfind("DESCRIBE ", 0) == 0) {
        // Works on copies, so the script keeps its placeholders for the next DESCRIBE.
        std::string sdp = script_.sdp;
        std::string headers = "Content-Type: application/sdp\r\n" + script_.describeHeaders;
        for (std::string* text : {&sdp, &headers})
            for (size_t at; (at = text->find("$URL")) != std::string::npos;) text->replace(at, 4, url());
        return Server::whole(Server::ok(request, headers, sdp));
    }
    if (request.rfind("SETUP ", 0) == 0) {
        if (script_.absoluteSetupOnly && requestUrl(request).rfind("rtsp://", 0) != 0)
            return Server::whole("RTSP/1.0 404 Not Found\r\nCSeq: 3\r\n\r\n");
        clientPort_ = clientPortOf(request);
        std::string transport = "Transport: RTP/AVP;unicast;client_port=" + std::to_string(clientPort_) + "-" +
                                std::to_string(clientPort_ + 1) + "\r\n";
        return Server::whole(Server::ok(request, "Session: 12345678;timeout=60\r\n" + transport));
    }
    if (request.rfind("PLAY ", 0) == 0) {
        if (!script_.silentAfterPlay) startSending(clientPort_);
    } else if (request.rfind("TEARDOWN ", 0) == 0) {
        stopSending();
    }
    return Server::whole(Server::ok(request));
}

void LoopbackRtspStreamServer::startSending(int clientPort)
{
    std::lock_guard<std::mutex> guard(senderLock_);
    // The flag must fall before the join, or the old sender would loop on. The join must precede
    // the assignment below, because assigning to a joinable std::thread ends the program.
    sending_ = false;
    if (sender_.joinable()) sender_.join();
    if (closed_) return;
    sending_ = true;
    sender_ = std::thread([this, clientPort] { send(clientPort); });
}

void LoopbackRtspStreamServer::stopSending()
{
    std::lock_guard<std::mutex> guard(senderLock_);
    sending_ = false;
    if (sender_.joinable()) sender_.join();
}

void LoopbackRtspStreamServer::send(int clientPort)
{
    auto next = std::chrono::steady_clock::now();
    uint32_t lastTimestamp = 0;
    while (sending_) {
        for (size_t i = 0; i < script_.datagrams.size() && sending_;) {
            // One picture: the datagrams up to the one with the marker bit.
            for (; i < script_.datagrams.size(); ++i) {
                // A copy is renumbered, so each pass starts from the muxer's original timestamps.
                std::vector<uint8_t> datagram = script_.datagrams[i];
                datagram[2] = static_cast<uint8_t>(sequence_ >> 8);
                datagram[3] = static_cast<uint8_t>(sequence_);
                ++sequence_;
                uint32_t timestamp = static_cast<uint32_t>(datagram[4]) << 24 | datagram[5] << 16 | datagram[6] << 8 |
                                     datagram[7];
                lastTimestamp = timestamp;
                timestamp += timestampBase_;
                for (int b = 0; b < 4; ++b) datagram[4 + b] = static_cast<uint8_t>(timestamp >> (24 - 8 * b));
                sendLoopbackDatagram("127.0.0.1", clientPort, datagram.data(), datagram.size());
                if (hasMarker(script_.datagrams[i])) {
                    // The break skips the loop's own increment; without this step the marked
                    // datagram would be sent again and again.
                    ++i;
                    break;
                }
            }
            ++pictures_;
            // Advancing a fixed schedule rather than the current time keeps delays from adding up.
            next += script_.frameInterval;
            std::this_thread::sleep_until(next);
        }
        // With a last timestamp of 7200 and a base of 0, the next pass adds 10800. This also runs
        // after a stop, so a later PLAY continues upward.
        timestampBase_ += lastTimestamp + 3600;
    }
}

} // namespace ytest
