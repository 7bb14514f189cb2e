// RTSP sessions against a scripted camera on the loopback address: the request texts of
// the three forms, CSeq counting, response reading and its bounds, the status check and
// the clean-up of a failed open.
#include "modules/rtsp/RtspSession.h"

#include "core/YErrors.h"
#include "core/YMemory.h"
#include "rtsp_test_support.h"
#include "support/error_assertions.h"
#include "support/loopback_rtsp_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using ytest::LoopbackRtspServer;
using ytest::Reply;
using ytest::ReplyPiece;
using ytest::RtspCameraScript;

namespace {

const std::string agent = "User-Agent: Yarvelle Vidmod IP Camera driver (proprietary RTSP/RTP implementation 1.0)\r\n";

std::string cseq(int value)
{
    return "CSeq: " + std::to_string(value) + "\r\n";
}

std::string transport(int clientPort)
{
    return "Transport: RTP/AVP;unicast;client_port=" + std::to_string(clientPort) + "-" +
           std::to_string(clientPort + 1) + "\r\n";
}

// Open, PLAY, two keep-alives and TEARDOWN; the requests the camera received.
std::vector<std::string> runSession(const LoopbackRtspServer& server, RtspSession* session)
{
    EXPECT_EQ(RtspPlay(session), 0);
    EXPECT_EQ(RtspKeepAlive(session), 0);
    EXPECT_EQ(RtspKeepAlive(session), 0);
    EXPECT_EQ(RtspTeardown(session), 0);
    EXPECT_EQ(session->cseq, 0);
    EXPECT_TRUE(server.waitForRequests(7, 2s));
    return server.requests();
}

std::string serverUrl(const LoopbackRtspServer& server)
{
    return "rtsp://127.0.0.1:" + std::to_string(server.port()) + "/axis-media/media.amp";
}

} // namespace

TEST(RtspSession, AxisFormRequestsByteForByte)
{
    LoopbackRtspServer server;
    std::string url = serverUrl(server);
    RtspSession* session = nullptr;
    ASSERT_EQ(RtspSessionOpen(RtspForm::axis, 554, url.c_str(), &session), 0);
    EXPECT_STREQ(session->session, "12345678");
    EXPECT_STREQ(session->path, "/axis-media/media.amp");
    EXPECT_EQ(session->port, server.port());
    int p = session->clientPort;
    EXPECT_EQ(p % 2, 0);
    std::vector<std::string> requests = runSession(server, session);
    RtspSessionFree(session);
    const std::string path = "/axis-media/media.amp";
    std::vector<std::string> expected = {
        "OPTIONS " + url + " RTSP/1.0\r\n" + cseq(1) + agent + "\r\n",
        "DESCRIBE " + path + " RTSP/1.0\r\n" + cseq(2) + agent + "Accept: application/sdp\r\n\r\n",
        "SETUP " + url + "/trackID=1 RTSP/1.0\r\n" + cseq(3) + agent + transport(p) + "\r\n",
        "PLAY " + path + " RTSP/1.0\r\n" + cseq(4) + agent + "Session: 12345678\r\n\r\n",
        "OPTIONS " + path + " RTSP/1.0\r\n" + cseq(1) + agent + "Session: 12345678\r\n\r\n",
        "OPTIONS " + path + " RTSP/1.0\r\n" + cseq(2) + agent + "Session: 12345678\r\n\r\n",
        "TEARDOWN " + path + " RTSP/1.0\r\n" + cseq(3) + agent + "Session: 12345678\r\n\r\n",
    };
    EXPECT_EQ(requests, expected);
}

TEST(RtspSession, PixordFormRequestsByteForByte)
{
    RtspCameraScript script;
    script.sdp = "m=video 0 RTP/AVP 26\r\na=rtpmap:26 JPEG/90000\r\na=control:rtsp://127.0.0.1/track1\r\n";
    LoopbackRtspServer server(script);
    std::string url = serverUrl(server);
    RtspSession* session = nullptr;
    ASSERT_EQ(RtspSessionOpen(RtspForm::pixord, 554, url.c_str(), &session), 0);
    int p = session->clientPort;
    std::vector<std::string> requests = runSession(server, session);
    RtspSessionFree(session);
    std::vector<std::string> expected = {
        "OPTIONS " + url + " RTSP/1.0\r\n" + cseq(1) + agent + "\r\n",
        "DESCRIBE " + url + " RTSP/1.0\r\n" + cseq(2) + agent + "Accept: application/sdp\r\n\r\n",
        "SETUP rtsp://127.0.0.1/track1 RTSP/1.0\r\n" + cseq(3) + agent + transport(p) + "\r\n",
        "PLAY " + url + " RTSP/1.0\r\n" + cseq(4) + agent + "\r\n",
        "OPTIONS " + url + " RTSP/1.0\r\n" + cseq(1) + agent + "\r\n",
        "OPTIONS " + url + " RTSP/1.0\r\n" + cseq(2) + agent + "\r\n",
        "TEARDOWN " + url + " RTSP/1.0\r\n" + cseq(3) + agent + "\r\n",
    };
    EXPECT_EQ(requests, expected);
}

// The Cisco URL is the camera's HTTP address: its port is dropped and the connection
// goes to the port argument. Header names are found in any letter case.
TEST(RtspSession, CiscoFormRequestsByteForByte)
{
    RtspCameraScript script;
    script.contentBase = "rtsp://127.0.0.1/base/";
    LoopbackRtspServer server(script);
    RtspSession* session = nullptr;
    ASSERT_EQ(RtspSessionOpen("http://127.0.0.1:8080/index.html", "S1", "C2", "N3", server.port(), &session), 0);
    EXPECT_STREQ(session->host, "127.0.0.1");
    EXPECT_STREQ(session->contentBase, "rtsp://127.0.0.1/base/");
    int p = session->clientPort;
    std::vector<std::string> requests = runSession(server, session);
    RtspSessionFree(session);
    const std::string stream =
        "rtsp://127.0.0.1/StreamingSetting?version=1.0&action=getRTSPStream&sessionID=S1&ChannelID=C2&ChannelName=N3";
    const std::string ids = "Session: 12345678\r\n";
    const std::string range = "Range: npt=0.000-\r\n";
    std::vector<std::string> expected = {
        "OPTIONS " + stream + "/ RTSP/1.0\r\n" + cseq(1) + agent + "\r\n",
        "DESCRIBE " + stream + " RTSP/1.0\r\n" + cseq(2) + agent + "Accept: application/sdp\r\n\r\n",
        "SETUP rtsp://127.0.0.1/base/trackID=1 RTSP/1.0\r\n" + cseq(3) + agent + transport(p) + "\r\n",
        "PLAY rtsp://127.0.0.1/base/ RTSP/1.0\r\n" + cseq(4) + ids + range + agent + "\r\n",
        "OPTIONS " + stream + "/ RTSP/1.0\r\n" + cseq(1) + agent + ids + "\r\n",
        "OPTIONS " + stream + "/ RTSP/1.0\r\n" + cseq(2) + agent + ids + "\r\n",
        "TEARDOWN rtsp://127.0.0.1/base/ RTSP/1.0\r\n" + cseq(3) + ids + range + agent + "\r\n",
    };
    EXPECT_EQ(requests, expected);
}

TEST(RtspSession, HeaderNamesInOtherCaseAreFound)
{
    RtspCameraScript script;
    const std::string sdp = "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=fmtp:96 x=1\r\na=control:t\r\n";
    script.replies[1] = LoopbackRtspServer::whole("RTSP/1.0 200 OK\r\nCSeq: 2\r\ncontent-base: rtsp://127.0.0.1/b/\r\n"
                                                  "content-length: " + std::to_string(sdp.size()) + "\r\n\r\n" + sdp);
    script.replies[2] = LoopbackRtspServer::whole("RTSP/1.0 200 OK\r\nCSeq: 3\r\nSESSION: abc;timeout=60\r\n\r\n");
    LoopbackRtspServer server(script);
    RtspSession* session = nullptr;
    ASSERT_EQ(RtspSessionOpen("127.0.0.1", "S", "C", "N", server.port(), &session), 0);
    EXPECT_STREQ(session->contentBase, "rtsp://127.0.0.1/b/");
    EXPECT_STREQ(session->session, "abc");
    EXPECT_STREQ(session->control, "t");
    RtspSessionFree(session);
}

namespace {

struct ResponseCase {
    const char* name;
    std::vector<ReplyPiece> pieces;
    bool closeAfter;
    bool accepted;
    const char* body; // the end of an accepted response
};

ReplyPiece piece(const std::string& bytes, std::chrono::milliseconds pause = 0ms)
{
    return ReplyPiece{bytes, pause};
}

const ResponseCase responseCases[] = {
    {"InPieces", {piece("RTSP/1.0 2"), piece("00 OK\r\nCSeq: 1\r\n", 50ms), piece("\r\n", 50ms)}, false, true, ""},
    {"BodyAfterHeader",
     {piece("RTSP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n"), piece("0123456789", 100ms)}, false, true, "0123456789"},
    {"BodyInThreePieces",
     {piece("RTSP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n01"), piece("2345", 50ms), piece("6789", 50ms)}, false,
     true, "\r\n\r\n0123456789"},
    {"BareLineFeeds", {piece("RTSP/1.0 200 OK\nCSeq: 1\n\n")}, true, false, nullptr},
    {"Unauthorized", {piece("RTSP/1.0 401 Unauthorized\r\nCSeq: 1\r\n\r\n")}, false, false, nullptr},
    {"Redirect", {piece("RTSP/1.0 302 Moved\r\nCSeq: 1\r\nLocation: rtsp://127.0.0.1/\r\n\r\n")}, false, false, nullptr},
    {"OtherReasonText", {piece("RTSP/1.0 200 Okay\r\nCSeq: 1\r\n\r\n")}, false, false, nullptr},
    {"ClosedWithoutAnswer", {}, true, false, nullptr},
};

// Cases print by name (GoogleTest would otherwise dump their bytes, padding included).
void PrintTo(const ResponseCase& c, std::ostream* os) { *os << c.name; }

class RtspResponses : public ::testing::TestWithParam<ResponseCase> {};

} // namespace

TEST_P(RtspResponses, AreReadWholeAndChecked)
{
    const ResponseCase& c = GetParam();
    RtspCameraScript script;
    script.replies[0] = Reply{c.pieces, false, c.closeAfter};
    LoopbackRtspServer server(script);
    platform::Socket socket = platform::noSocket;
    ASSERT_EQ(TcpConnect("127.0.0.1", &socket, server.port()), 0);
    char* response = nullptr;
    YResult result = RtspQuery("OPTIONS rtsp://127.0.0.1/ RTSP/1.0\r\nCSeq: 1\r\n\r\n", socket, &response);
    platform::socketClose(socket);
    if (!c.accepted) {
        EXPECT_EQ(result, -1);
        EXPECT_TRUE(ytest::hasError(-1, L"Could not perform RTSP query"));
        EXPECT_EQ(response, nullptr);
        return;
    }
    ASSERT_EQ(result, 0);
    std::string text = response;
    YMemFree(response);
    EXPECT_EQ(text.rfind("RTSP/1.0 200 OK\r\n", 0), 0u);
    EXPECT_TRUE(text.ends_with(c.body)) << text;
    EXPECT_TRUE(text.find("\r\n\r\n") != std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Rtsp, RtspResponses, ::testing::ValuesIn(responseCases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

struct BoundCase {
    const char* name;
    Reply reply;
};

std::string endlessHeader()
{
    std::string text = "RTSP/1.0 200 OK\r\n";
    while (text.size() < 80 * 1024) text += "X-Filler: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\r\n";
    return text;
}

Reply lengthReply(const char* length)
{
    return LoopbackRtspServer::whole(std::string("RTSP/1.0 200 OK\r\nCSeq: 1\r\nContent-length: ") + length +
                                     "\r\n\r\nv=0\r\n");
}

const BoundCase boundCases[] = {
    {"HeaderThatNeverEnds", LoopbackRtspServer::whole(endlessHeader())},
    {"LengthBeyondInt32", lengthReply("2147483648")},
    {"NegativeLength", lengthReply("-5")},
    {"TenMegabytes", lengthReply("10485760")},
    {"SilentAfterConnect", Reply{{}, true, false}},
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

class RtspBounds : public ::testing::TestWithParam<BoundCase> {};

} // namespace

// A camera that misbehaves cannot hold the open for long nor make the client gather
// more than the response bound; a failed open leaves no descriptor behind.
TEST_P(RtspBounds, OpenFailsWithinSixSeconds)
{
    int descriptors = rtsptest::openDescriptors();
    {
        RtspCameraScript script;
        script.replies[0] = GetParam().reply;
        LoopbackRtspServer server(script);
        std::string url = serverUrl(server);
        RtspSession* session = reinterpret_cast<RtspSession*>(1);
        auto start = std::chrono::steady_clock::now();
        EXPECT_Y_ERROR(RtspSessionOpen(RtspForm::axis, 554, url.c_str(), &session), -1, L"Could not perform RTSP query");
        EXPECT_LT(std::chrono::steady_clock::now() - start, 6s);
        EXPECT_EQ(session, nullptr);
    }
    EXPECT_EQ(rtsptest::openDescriptors(), descriptors);
}

INSTANTIATE_TEST_SUITE_P(Rtsp, RtspBounds, ::testing::ValuesIn(boundCases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

struct OpenFailure {
    const char* name;
    size_t failingRequest; // its reply is replaced
    std::string reply;
    const wchar_t* message;
};

const OpenFailure openFailures[] = {
    {"DescribeRefused", 1, "RTSP/1.0 401 Unauthorized\r\nCSeq: 2\r\n\r\n", L"Could not perform RTSP query"},
    {"DescribeWithoutBody", 1, "RTSP/1.0 200 OK\r\nCSeq: 2\r\n\r\n", L"Could not parse SDP packet"},
    {"SetupWithoutSession", 2, "RTSP/1.0 200 OK\r\nCSeq: 3\r\n\r\n", nullptr},
};

void PrintTo(const OpenFailure& c, std::ostream* os) { *os << c.name; }

class RtspOpenFailures : public ::testing::TestWithParam<OpenFailure> {};

} // namespace

TEST_P(RtspOpenFailures, LeaveNoDescriptor)
{
    const OpenFailure& c = GetParam();
    int descriptors = rtsptest::openDescriptors();
    {
        RtspCameraScript script;
        script.replies[c.failingRequest] = LoopbackRtspServer::whole(c.reply);
        LoopbackRtspServer server(script);
        std::string url = serverUrl(server);
        RtspSession* session = nullptr;
        EXPECT_EQ(RtspSessionOpen(RtspForm::axis, 554, url.c_str(), &session), -1);
        if (c.message != nullptr) {
            EXPECT_TRUE(ytest::hasError(-1, c.message));
        }
        EXPECT_EQ(session, nullptr);
    }
    EXPECT_EQ(rtsptest::openDescriptors(), descriptors);
}

INSTANTIATE_TEST_SUITE_P(Rtsp, RtspOpenFailures, ::testing::ValuesIn(openFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RtspSession, CiscoWithoutContentBaseFails)
{
    LoopbackRtspServer server; // no Content-Base header
    RtspSession* session = nullptr;
    EXPECT_EQ(RtspSessionOpen("http://127.0.0.1/", "S", "C", "N", server.port(), &session), -1);
    EXPECT_EQ(session, nullptr);
}

TEST(RtspSession, UnreachableCameraFailsToConnect)
{
    int port = 0;
    {
        LoopbackRtspServer closed; // its port is free again once it is gone
        port = closed.port();
    }
    int descriptors = rtsptest::openDescriptors();
    std::string url = "rtsp://127.0.0.1:" + std::to_string(port) + "/x";
    RtspSession* session = nullptr;
    EXPECT_Y_ERROR(RtspSessionOpen(RtspForm::axis, 554, url.c_str(), &session), -1, L"Could not connect to the server");
    EXPECT_Y_ERROR(RtspSessionOpen(RtspForm::axis, 554, "rtsp://127.0.0.1:99999/x", &session), -1,
                   L"Could not connect to the server");
    EXPECT_EQ(rtsptest::openDescriptors(), descriptors);
}
