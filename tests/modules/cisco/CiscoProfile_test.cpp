// The Cisco camera list read by the shared RTSP camera core, and Cisco cameras started
// against a scripted HTTP camera and a streaming RTSP camera on the loopback address:
// the login, the credentials used, the Cisco request form, the frames and the logout.
#include "modules/cisco/CiscoProfile.h"

#include "images/YImage.h"
#include "images/YImageCopy.h"
#include "modules/ipcamera/ipcamera_host.h"
#include "modules/ipcamera/ipcamera_streams.h"
#include "modules/rtsp/RtspCameraInternal.h"
#include "support/error_assertions.h"
#include "support/loopback_http_server.h"
#include "support/rtsp_stream_server.h"

#include <chrono>
#include <cstring>
#include <string>

using namespace std::chrono_literals;
using ipcameratest::InProcessHost;
using ytest::HttpAnswer;
using ytest::LoopbackHttpServer;
using ytest::queryValue;

namespace {

const char listName[] = "VidmodCiscoIpCameras.ini";
const HttpAnswer loginSuccess = {"sessionID: 5e55\r\n", "<Result>Success</Result>"};

class CiscoHost : public InProcessHost {
protected:
    RtspCamera* data(int index) const { return static_cast<RtspCamera*>(listed(index)->ModuleData); }
};
using CiscoList = CiscoHost;

TEST_F(CiscoList, LinesGiveTheirCameraAndFields)
{
    struct Case {
        const char* name;
        std::string line;
        std::wstring id; // empty: refused
        const char* fields[4];
    };
    const std::string channel200(200, 'c');
    const std::string channel127(127, 'c');
    const Case cases[] = {
        {"TrailingSlashAndFourFields", "http://cam/ admin pw 1 Front door", L"[0] Cisco http://cam",
         {"admin", "pw", "1", "Front door"}},
        {"TwoBlanksShiftTheFields", "http://cam  admin pw 1", L"[0] Cisco http://cam", {"", "admin", "pw", "1"}},
        {"HttpsInAnyCase", "HTTPS://Cam:8443 u p", L"[0] Cisco HTTPS://Cam:8443", {"u", "p", "", ""}},
        {"ChannelNameCut", "http://cam u p 1 " + channel200, L"[0] Cisco http://cam", {"u", "p", "1", channel127.c_str()}},
        {"FileWithHttpInside", "file:///x?http u p", L"", {}},
        {"FtpHostNamedHttp", "ftp://http u p", L"", {}},
        {"RtspUrl", "rtsp://cam u p", L"", {}},
        {"Empty", "", L"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        writeList(listName, c.line + "\n");
        ASSERT_EQ(initialize(CiscoProfile), 0);
        if (c.id.empty()) {
            EXPECT_EQ(devices.Count, 0);
            EXPECT_TRUE(ytest::hasError(-10, L"Config file contains invalid URL"));
            continue;
        }
        ASSERT_EQ(devices.Count, 1);
        EXPECT_EQ(std::wstring(listed(0)->Id), c.id);
        for (int i = 0; i < 4; ++i) EXPECT_STREQ(RtspCameraField(data(0), i), c.fields[i]) << i;
    }
}

// The index is the host list's count when the line is read: a refused line takes none.
TEST_F(CiscoList, RefusedLineTakesNoIndex)
{
    writeList(listName, "rtsp://cam u p 1 x\nhttp://cam u p 1 x\n");
    ASSERT_EQ(initialize(CiscoProfile), 0);
    ASSERT_EQ(devices.Count, 1);
    EXPECT_EQ(std::wstring(listed(0)->Id), L"[0] Cisco http://cam");
}

// The login alone, through the profile's hooks: the four IP parameters replace the
// list's credentials and channel only when all four are set.
TEST_F(CiscoList, AllFourIpParametersOverrideTheList)
{
    LoopbackHttpServer http;
    http.answer("/System.xml", loginSuccess);
    writeList(listName, http.baseUrl() + " listuser listpw 1 listch\n");
    ASSERT_EQ(initialize(CiscoProfile), 0);
    ASSERT_EQ(devices.Count, 1);
    HCamera camera = static_cast<HCamera*>(devices.Items)[0];
    const YParameterId ids[] = {CAMERA_PARAMETER_IP_USER_NAME, CAMERA_PARAMETER_IP_PASSWORD,
                                CAMERA_PARAMETER_IP_CHANNEL_ID, CAMERA_PARAMETER_IP_CHANNEL_NAME};
    const wchar_t* values[] = {L"p\u00e4user", L"p#1%", L"2", L"parch"};
    for (int set = 3; set <= 4; ++set) {
        SCOPED_TRACE(set);
        ASSERT_EQ(YObjectSetParameterW(camera, ids[set - 1], values[set - 1]), 0);
        if (set == 3) {
            for (int i = 0; i < 2; ++i) ASSERT_EQ(YObjectSetParameterW(camera, ids[i], values[i]), 0);
        }
        size_t before = http.requestLines().size();
        ASSERT_EQ(CiscoProfile.beforeSession(data(0)), 0);
        CiscoProfile.afterTeardown(data(0));
        auto lines = http.requestLines();
        ASSERT_EQ(lines.size(), before + 4);
        EXPECT_EQ(queryValue(lines[before], "userName"), set == 4 ? "p\xc3\xa4user" : "listuser");
        EXPECT_EQ(queryValue(lines[before], "password"), set == 4 ? "p#1%" : "listpw");
        EXPECT_EQ(queryValue(lines[before + 3], "action"), "logout");
    }
}

// A Cisco camera streaming JPEG: login, the Cisco request form with the session id,
// frames, then TEARDOWN and the logout at the stop.
class CiscoCapture : public CiscoHost {
protected:
    void TearDown() override
    {
        CiscoSetRtspPort(554);
        CiscoHost::TearDown();
    }
};

TEST_F(CiscoCapture, LogsInStreamsAndLogsOut)
{
    for (bool h264 : {true, false}) {
        SCOPED_TRACE(h264 ? "H.264" : "JPEG");
        TearDown();
        SetUp();
        const auto coded = h264 ? payloadtest::encodeH264({{160, 120}}, 8, 1, ipcameratest::fillIndexedPicture)
                                : payloadtest::encodeMjpeg(160, 120, 8, 1, ipcameratest::fillIndexedPicture);
        ytest::RtspStreamScript script = ytest::streamScript(coded, h264);
        script.describeHeaders = "Content-Base: $URL/live/\r\n";
        ytest::LoopbackRtspStreamServer rtsp(std::move(script));
        const std::string rtspUrl = rtsp.url();
        CiscoSetRtspPort(std::stoi(rtspUrl.substr(rtspUrl.rfind(':') + 1)));
        LoopbackHttpServer http;
        http.answer("/System.xml", loginSuccess);
        writeList(listName, http.baseUrl() + " admin pw 1 ch\n");
        ASSERT_EQ(initialize(CiscoProfile), 0);
        ASSERT_EQ(devices.Count, 1);
        HCamera camera = static_cast<HCamera*>(devices.Items)[0];

        ASSERT_EQ(listed(0)->StartCapturing(camera), 0);
        EXPECT_EQ(http.requestLines().size(), 3u);
        for (int frame = 0; frame < 3; ++frame) {
            HYImage image = nullptr;
            ASSERT_EQ(listed(0)->GetFrame(camera, &image, YImageCreateFromData), 0);
            YUInt32 width = 0;
            EXPECT_EQ(YImageGetWidth(image, &width), 0);
            EXPECT_EQ(width, 160u);
            YObjectFree(image);
        }
        ASSERT_EQ(listed(0)->StopCapturing(camera), 0);

        auto lines = http.requestLines();
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(queryValue(lines[3], "action"), "logout");
        EXPECT_EQ(queryValue(lines[3], "sessionID"), "5e55");
        const std::string stream = "rtsp://127.0.0.1/StreamingSetting?version=1.0&action=getRTSPStream&sessionID=5e55"
                                   "&ChannelID=1&ChannelName=ch";
        auto requests = rtsp.requests();
        auto lineOf = [](const std::string& request) { return request.substr(0, request.find("\r\n")); };
        ASSERT_GE(requests.size(), 5u);
        EXPECT_EQ(lineOf(requests[0]), "OPTIONS " + stream + "/ RTSP/1.0");
        EXPECT_EQ(lineOf(requests[1]), "DESCRIBE " + stream + " RTSP/1.0");
        EXPECT_EQ(lineOf(requests[2]), "SETUP " + rtspUrl + "/live/trackID=1 RTSP/1.0");
        EXPECT_EQ(lineOf(requests[3]), "PLAY " + rtspUrl + "/live/ RTSP/1.0");
        EXPECT_EQ(lineOf(requests.back()), "TEARDOWN " + rtspUrl + "/live/ RTSP/1.0");
    }
}

// Values that would end or change a request line reach the camera percent-encoded.
TEST_F(CiscoCapture, SessionIdAndChannelAreEncodedInTheRequestLines)
{
    ytest::RtspStreamScript script = ytest::streamScript(payloadtest::encodeMjpeg(160, 120, 2, 1), false);
    script.describeHeaders = "Content-Base: $URL/live/\r\n";
    script.silentAfterPlay = true;
    ytest::LoopbackRtspStreamServer rtsp(std::move(script));
    const std::string rtspUrl = rtsp.url();
    CiscoSetRtspPort(std::stoi(rtspUrl.substr(rtspUrl.rfind(':') + 1)));
    LoopbackHttpServer http;
    http.answer("/System.xml", {"sessionID: a b&c\r\n", "<Result>Success</Result>"});
    writeList(listName, http.baseUrl() + " admin pw 1&x=2 Front door\n");
    ASSERT_EQ(initialize(CiscoProfile), 0);
    ASSERT_EQ(devices.Count, 1);
    HCamera camera = static_cast<HCamera*>(devices.Items)[0];
    ASSERT_EQ(listed(0)->StartCapturing(camera), 0);
    ASSERT_EQ(listed(0)->StopCapturing(camera), 0);
    auto requests = rtsp.requests();
    ASSERT_GE(requests.size(), 1u);
    EXPECT_EQ(requests[0].substr(0, requests[0].find("\r\n")),
              "OPTIONS rtsp://127.0.0.1/StreamingSetting?version=1.0&action=getRTSPStream&sessionID=a%20b%26c"
              "&ChannelID=1%26x%3D2&ChannelName=Front%20door/ RTSP/1.0");
}

TEST_F(CiscoCapture, RefusedLoginFailsTheStartAndLeavesNoStream)
{
    LoopbackHttpServer http;
    http.answer("/System.xml", {"sessionID: 1\r\n", "<Result>Failed</Result>"});
    writeList(listName, http.baseUrl() + " admin wrong 1 ch\n");
    ASSERT_EQ(initialize(CiscoProfile), 0);
    ASSERT_EQ(devices.Count, 1);
    HCamera camera = static_cast<HCamera*>(devices.Items)[0];
    EXPECT_Y_ERROR(listed(0)->StartCapturing(camera), -1, L"Login failed");
    EXPECT_EQ(data(0)->moduleState, nullptr);
    EXPECT_FALSE(data(0)->decodeThread.joinable());
    HYImage image = nullptr;
    EXPECT_EQ(listed(0)->GetFrame(camera, &image, YImageCreateFromData), -7);
    EXPECT_EQ(http.requestLines().size(), 1u);
}

} // namespace
