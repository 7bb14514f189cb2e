// The Axis and PiXORD modules loaded by the camera manager, capturing from a streaming
// RTSP camera on the loopback address: the pictures they deliver, their time-outs,
// keep-alives and clean stops.
#include "modules/ipcamera/ipcamera_host.h"
#include "modules/ipcamera/ipcamera_streams.h"
#include "modules/rtsp/rtsp_test_support.h"
#include "support/rtsp_stream_server.h"
#include "support/thread_count.h"
#include "support/camera_module_fixture.h"

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace {

using payloadtest::Picture;

struct Clip {
    payloadtest::CodedStream coded;
    std::vector<Picture> reference; // FFmpeg's decode of each picture, in order
    bool h264 = true;
};

// H.264 of 160 x 120 and then 192 x 144 pictures, or JPEG of 160 x 120 ones.
const Clip& clip(bool h264)
{
    static std::unique_ptr<Clip> clips[2];
    std::unique_ptr<Clip>& made = clips[h264 ? 0 : 1];
    if (!made) {
        made = std::make_unique<Clip>();
        made->h264 = h264;
        made->coded = h264 ? payloadtest::encodeH264({{160, 120}, {192, 144}}, 12, 1, ipcameratest::fillIndexedPicture)
                           : payloadtest::encodeMjpeg(160, 120, 24, 1, ipcameratest::fillIndexedPicture);
        made->reference = payloadtest::decodeDirectly(made->coded, h264);
    }
    return *made;
}

struct Module {
    const char* file;   // the built module
    const char* name;   // its file name in the Vidmod folder
    const char* list;   // its camera list's file name
    const char* path;   // what follows the server's URL in the camera list
};

const Module axis{VIGILUX_AXIS_MODULE, "VidmodAxis.so", "VidmodAxisIpCameras.ini", "/"};
const Module pixord{VIGILUX_PIXORD_MODULE, "VidmodPixord.so", "VidmodPixordIpCameras.ini", "/live"};

// The manager on a program folder whose Vidmod folder holds one module and its camera
// list naming the server.
class IpCameraTest : public ytest::CameraModuleTest {
protected:
    void load(const Module& module, const std::string& url)
    {
        makeProgramFolder("ipcamera");
        addModule(module.file, module.name);
        std::ofstream(modules() / module.list) << url << module.path << " user pass\n";
        ASSERT_NO_FATAL_FAILURE(initialize(1));
    }

    // A frame as RGB rows; false when GetFrame failed (its result in *result).
    bool takeFrame(Picture* picture, YResult* result = nullptr)
    {
        HYImage image = nullptr;
        YResult got = CameraGetFrame(camera, &image);
        if (result != nullptr) *result = got;
        if (got < 0 || image == nullptr) return false;
        *picture = payloadtest::pictureOf(image);
        YObjectFree(image);
        return true;
    }
};

// The loopback server closes its end of a connection when it sees the camera close
// its own, a moment later: the count may take that long to come back.
bool descriptorsReturnTo(int count)
{
    for (auto deadline = std::chrono::steady_clock::now() + 2s; std::chrono::steady_clock::now() < deadline;) {
        if (rtsptest::openDescriptors() == count) return true;
        std::this_thread::sleep_for(10ms);
    }
    return rtsptest::openDescriptors() == count;
}

struct CaptureCase {
    const char* name;
    const Module* module;
    bool h264;
};

class Capturing : public IpCameraTest, public ::testing::WithParamInterface<CaptureCase> {};

// Each frame is a picture of the stream, decoded as FFmpeg decodes it, and later
// frames show later pictures; the first request, made right after the start, waits
// for the first picture.
TEST_P(Capturing, DeliversTheStreamsPicturesInOrder)
{
    const CaptureCase& c = GetParam();
    const Clip& stream = clip(c.h264);
    ytest::RtspStreamScript script = ytest::streamScript(stream.coded, c.h264);
    // The PiXORD form sets up the control attribute alone: it must be absolute.
    if (c.module == &pixord) {
        size_t at = script.sdp.find("a=control:");
        script.sdp.insert(at + 10, "$URL/live/");
    }
    ytest::LoopbackRtspStreamServer server(std::move(script));
    ASSERT_NO_FATAL_FAILURE(load(*c.module, server.url()));
    ASSERT_EQ(CameraStartCapturing(camera), 0);
    const int count = static_cast<int>(stream.reference.size());
    int previous = -1;
    for (int i = 0; i < 10; ++i) {
        Picture picture;
        YResult result = 0;
        ASSERT_TRUE(takeFrame(&picture, &result)) << "frame " << i << ": " << result;
        int index = ipcameratest::indexOf(picture);
        ASSERT_LT(index, count);
        EXPECT_TRUE(payloadtest::samePictures({picture}, {stream.reference[static_cast<size_t>(index)]})) << index;
        // Later, allowing for the clip starting over.
        if (previous >= 0) {
            EXPECT_NE(index, previous);
            EXPECT_LT((index - previous + count) % count, count / 2) << previous << " then " << index;
        }
        previous = index;
    }
    EXPECT_EQ(CameraStopCapturing(camera), 0);
    EXPECT_GE(server.countRequests("TEARDOWN "), 1u);
}

INSTANTIATE_TEST_SUITE_P(Modules, Capturing,
                         ::testing::Values(CaptureCase{"AxisH264", &axis, true}, CaptureCase{"AxisJpeg", &axis, false},
                                           CaptureCase{"PixordH264", &pixord, true},
                                           CaptureCase{"PixordJpeg", &pixord, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IpCameraTest, ASizeChangeGivesTheNewSize)
{
    ytest::LoopbackRtspStreamServer server(ytest::streamScript(clip(true).coded, true));
    ASSERT_NO_FATAL_FAILURE(load(axis, server.url()));
    ASSERT_EQ(CameraStartCapturing(camera), 0);
    bool small = false, large = false;
    for (int i = 0; i < 40 && !(small && large); ++i) {
        Picture picture;
        ASSERT_TRUE(takeFrame(&picture));
        small = small || picture.width == 160;
        large = large || (picture.width == 192 && picture.height == 144);
    }
    EXPECT_TRUE(small && large);
    EXPECT_EQ(CameraStopCapturing(camera), 0);
}

TEST_F(IpCameraTest, PixordWithARelativeControlFailsAtSetup)
{
    ytest::RtspStreamScript script = ytest::streamScript(clip(false).coded, false);
    script.absoluteSetupOnly = true;
    ytest::LoopbackRtspStreamServer server(std::move(script));
    ASSERT_NO_FATAL_FAILURE(load(pixord, server.url()));
    EXPECT_LT(CameraStartCapturing(camera), 0);
    std::vector<std::string> requests = server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().rfind("SETUP trackID=1 RTSP/1.0\r\n", 0), 0u) << requests.back();
    EXPECT_EQ(server.countRequests("PLAY "), 0u);
    YBool capturing = Y_TRUE;
    ASSERT_EQ(CameraIsCapturing(camera, &capturing), 0);
    EXPECT_FALSE(capturing);
}

TEST_F(IpCameraTest, ASilentCameraTimesFrameRequestsOut)
{
    ytest::RtspStreamScript script = ytest::streamScript(clip(false).coded, false);
    script.silentAfterPlay = true;
    ytest::LoopbackRtspStreamServer server(std::move(script));
    ASSERT_NO_FATAL_FAILURE(load(axis, server.url()));
    ASSERT_EQ(CameraStartCapturing(camera), 0);
    for (int i = 0; i < 2; ++i) {
        auto asked = std::chrono::steady_clock::now();
        HYImage image = nullptr;
        EXPECT_EQ(CameraGetFrame(camera, &image), -14);
        EXPECT_EQ(image, nullptr);
        auto waited = std::chrono::steady_clock::now() - asked;
        EXPECT_GE(waited, 900ms);
        EXPECT_LT(waited, 1200ms);
    }
    auto stopping = std::chrono::steady_clock::now();
    EXPECT_EQ(CameraStopCapturing(camera), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, 6s);
}

TEST_F(IpCameraTest, StartStopCyclesLeaveNothingBehind)
{
    ytest::LoopbackRtspStreamServer server(ytest::streamScript(clip(false).coded, false));
    ASSERT_NO_FATAL_FAILURE(load(axis, server.url()));
    const int threads = ytest::threadCount();
    const int descriptors = rtsptest::openDescriptors();
    for (int cycle = 0; cycle < 50; ++cycle) {
        ASSERT_EQ(CameraStartCapturing(camera), 0) << cycle;
        ASSERT_EQ(CameraStopCapturing(camera), 0) << cycle;
    }
    EXPECT_TRUE(ytest::threadCountReturnsTo(threads));
    EXPECT_TRUE(descriptorsReturnTo(descriptors));
    // Freed by the manager while capturing, with a frame request answered first.
    ASSERT_EQ(CameraStartCapturing(camera), 0);
    Picture picture;
    EXPECT_TRUE(takeFrame(&picture));
    CameraManUninitialize();
    EXPECT_TRUE(ytest::threadCountReturnsTo(threads));
    EXPECT_TRUE(descriptorsReturnTo(descriptors));
}

// Twelve seconds of capture: the keep-alives go out every five seconds while pictures
// come. Long, so only in the optimised build.
TEST_F(IpCameraTest, TimingAKeepAliveEveryFiveSeconds)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "twelve seconds of capture run in the optimised build only";
#endif
    ytest::LoopbackRtspStreamServer server(ytest::streamScript(clip(false).coded, false));
    ASSERT_NO_FATAL_FAILURE(load(axis, server.url()));
    ASSERT_EQ(CameraStartCapturing(camera), 0);
    size_t optionsAtStart = server.countRequests("OPTIONS ");
    auto started = std::chrono::steady_clock::now();
    int frames = 0;
    while (std::chrono::steady_clock::now() - started < 12s) {
        Picture picture;
        if (takeFrame(&picture)) ++frames;
    }
    EXPECT_EQ(server.countRequests("OPTIONS ") - optionsAtStart, 2u);
    EXPECT_GT(frames, 12 * 20);
    EXPECT_EQ(CameraStopCapturing(camera), 0);
}

// A module's hooks around the session (a login and its logout): the logout follows
// every login, after a stop and after a start that failed past the login.
int logins = 0;
int logouts = 0;
bool refuseLogin = false;

YResult login(RtspCamera*)
{
    ++logins;
    return refuseLogin ? -1 : 0;
}

void logout(RtspCamera*)
{
    ++logouts;
}

const char* const hookedLists[] = {"hooked.ini"};
const RtspCameraProfile hookedProfile = {hookedLists, 1, "rtsp://", 0, 0, "", "Hooked", RtspForm::axis, login, logout,
                                        RtspCameraTextMax, nullptr, nullptr};

class SessionHooks : public ipcameratest::InProcessHost {
protected:
    HCamera startOn(const std::string& url)
    {
        writeList("hooked.ini", url + "\n");
        EXPECT_EQ(initialize(hookedProfile), 0);
        EXPECT_EQ(devices.Count, 1);
        logins = logouts = 0;
        return devices.Count == 1 ? static_cast<HCamera*>(devices.Items)[0] : nullptr;
    }
};

TEST_F(SessionHooks, EveryLoginIsFollowedByItsLogout)
{
    ytest::RtspStreamScript script = ytest::streamScript(clip(false).coded, false);
    script.silentAfterPlay = true;
    ytest::LoopbackRtspStreamServer server(std::move(script));
    HCamera camera = startOn(server.url());
    ASSERT_NE(camera, nullptr);
    refuseLogin = false;
    ASSERT_EQ(listed(0)->StartCapturing(camera), 0);
    EXPECT_EQ(logouts, 0);
    ASSERT_EQ(listed(0)->StopCapturing(camera), 0);
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(logouts, 1);
    // A refused login fails the start and has nothing to log out of.
    refuseLogin = true;
    EXPECT_EQ(listed(0)->StartCapturing(camera), -1);
    EXPECT_EQ(logouts, 1);
    EXPECT_EQ(listed(0)->StopCapturing(camera), 0);
    EXPECT_EQ(logouts, 1);
}

TEST_F(SessionHooks, AStartThatFailsAfterTheLoginLogsOut)
{
    HCamera camera = startOn("rtsp://127.0.0.1:1");
    ASSERT_NE(camera, nullptr);
    refuseLogin = false;
    EXPECT_LT(listed(0)->StartCapturing(camera), 0);
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(logouts, 1);
}

} // namespace
