// The choice of the video track in an SDP description.
#include "modules/rtsp/RtspSession.h"

#include "support/error_assertions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SdpCase {
    const char* name;
    std::string body;
    YResult result;
    const wchar_t* message; // for failures
    int payloadType;
    const char* rtpmap;
    const char* fmtp;
    const char* control;
};

const std::string h264Track = "m=video 0 RTP/AVP 96\r\n"
                              "a=rtpmap:96 H264/90000\r\n"
                              "a=fmtp:96 packetization-mode=1\r\n"
                              "a=control:trackID=1\r\n";

const SdpCase sdpCases[] = {
    {"SingleH264Track", "v=0\r\n" + h264Track, 0, nullptr, 96, "H264/90000", "packetization-mode=1", "trackID=1"},
    {"AudioFirstThenVideo",
     "v=0\r\nm=audio 0 RTP/AVP 97\r\na=rtpmap:97 mpeg4-generic/16000\r\na=control:trackID=2\r\n" + h264Track, 0,
     nullptr, 96, "H264/90000", "packetization-mode=1", "trackID=1"},
    {"FirstCompleteVideoTrackWins",
     "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=control:a\r\n"
     "m=video 0 RTP/AVP 97\r\na=rtpmap:97 H264/90000\r\na=fmtp:97 x=1\r\na=control:b\r\n",
     0, nullptr, 97, "H264/90000", "x=1", "b"},
    {"JpegWithoutFmtp", "m=video 0 RTP/AVP 26\r\na=rtpmap:26 JPEG/90000\r\na=control:rtsp://127.0.0.1/t=1\r\n", 0,
     nullptr, 26, "JPEG/90000", "", "rtsp://127.0.0.1/t=1"},
    {"PrefixOfNineDoesNotTakeNinetySix",
     "m=video 0 RTP/AVP 9\r\na=rtpmap:96 H264/90000\r\na=fmtp:96 y=2\r\na=rtpmap:9 JPEG/90000\r\na=control:c\r\n", 0,
     nullptr, 9, "JPEG/90000", "", "c"},
    {"OtherCodecPassedOver",
     "m=video 0 RTP/AVP 96\r\na=rtpmap:96 MP4V-ES/90000\r\na=fmtp:96 profile=1\r\na=control:t\r\n", -1,
     L"Could not find sutable SDP track", 0, nullptr, nullptr, nullptr},
    {"LastLineWithoutCrLfNotCounted", "m=video 0 RTP/AVP 26\r\na=rtpmap:26 JPEG/90000\r\na=control:t", -1,
     L"Could not find sutable SDP track", 0, nullptr, nullptr, nullptr},
    {"RtpmapWithoutBlank", "m=video 0 RTP/AVP 96\r\na=rtpmap:96\r\n", -1, L"Malformed SDP parameter", 0, nullptr,
     nullptr, nullptr},
    {"FmtpWithoutBlank", "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=fmtp:96\r\n", -1,
     L"Malformed SDP parameter", 0, nullptr, nullptr, nullptr},
    {"NoCrLfLine", "v=0", -1, L"Could not parse SDP packet", 0, nullptr, nullptr, nullptr},
};

// Cases print by name (GoogleTest would otherwise dump their bytes, padding included).
void PrintTo(const SdpCase& c, std::ostream* os) { *os << c.name; }

class SdpParseCases : public ::testing::TestWithParam<SdpCase> {};

} // namespace

TEST_P(SdpParseCases, ChoosesTheTrack)
{
    const SdpCase& c = GetParam();
    std::string response = "RTSP/1.0 200 OK\r\nCSeq: 2\r\n\r\n" + c.body;
    RtspSession session{};
    if (c.result < 0) {
        EXPECT_Y_ERROR(SdpParse(response.c_str(), &session), c.result, c.message);
        return;
    }
    ASSERT_EQ(SdpParse(response.c_str(), &session), 0);
    EXPECT_EQ(session.payloadType, c.payloadType);
    EXPECT_STREQ(session.rtpmap, c.rtpmap);
    EXPECT_STREQ(session.fmtp, c.fmtp);
    EXPECT_STREQ(session.control, c.control);
}

INSTANTIATE_TEST_SUITE_P(Sdp, SdpParseCases, ::testing::ValuesIn(sdpCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SdpParse, ResponseWithoutBodyFails)
{
    RtspSession session{};
    EXPECT_Y_ERROR(SdpParse("RTSP/1.0 200 OK\r\nCSeq: 2\r\n", &session), -1, L"Could not parse SDP packet");
}
