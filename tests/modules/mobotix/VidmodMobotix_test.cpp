// The built Mobotix module loaded by the camera manager: the cameras of its list, and
// capturing from a loopback HTTP server serving numbered MxPEG or JPEG frames.
#include "devices/Camera.h"
#include "modules/mobotix/mobotix_streams.h"
#include "support/camera_module_fixture.h"
#include "support/error_assertions.h"
#include "support/thread_count.h"

#include <chrono>
#include <fstream>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace mobotixtest;
using Clock = std::chrono::steady_clock;

class MobotixModuleTest : public ytest::CameraModuleTest {
protected:
    // The manager on a program folder with the module and a list of these lines.
    void load(const std::string& lines)
    {
        makeProgramFolder("mobotix");
        addModule(VIGILUX_MOBOTIX_MODULE, "VidmodMobotix.so");
        std::ofstream(modules() / "VidmodMobotixIpCameras.ini") << lines;
    }

    static std::string serverUrl(int port, const std::string& credentials = "")
    {
        return "http://" + credentials + "127.0.0.1:" + std::to_string(port);
    }

    std::vector<std::wstring> ids() const
    {
        std::vector<std::wstring> listed;
        YInt32 count = 0;
        EXPECT_EQ(CameraManGetCameraCount(&count), 0);
        for (YInt32 i = 0; i < count; ++i) {
            HCamera each = nullptr;
            EXPECT_EQ(CameraManGetCamera(i, &each), 0);
            listed.push_back(idOf(each));
        }
        return listed;
    }
};

TEST_F(MobotixModuleTest, ListsOneCameraPerValidLine)
{
    load("http://127.0.0.1:8080/\nrtsp://cam\nhttp://user:secret@cam left mxpeg\n");
    ASSERT_NO_FATAL_FAILURE(initialize(2));
    EXPECT_EQ(ids(), (std::vector<std::wstring>{L"[0] Mobotix http://127.0.0.1:8080 camera=live",
                                                L"[1] Mobotix http://user:***@cam camera=left"}));
    expectOnlyTheUnknownFormat();
}

TEST_F(MobotixModuleTest, AFullHostListKeepsSixteenCameras)
{
    std::string lines;
    for (int i = 0; i < 20; ++i) lines += "http://cam" + std::to_string(i) + "\n";
    load(lines);
    ASSERT_NO_FATAL_FAILURE(initialize(16));
    EXPECT_EQ(ids().back(), L"[15] Mobotix http://cam15 camera=live");
}

TEST_F(MobotixModuleTest, CapturesUntilTheServerCloses)
{
    const std::vector<ytest::ReplyPiece> stream = numberedStream(StreamKind::mxpeg, 6, 60ms);
    ytest::LoopbackServer server([stream](const std::string&, size_t) {
        return ytest::httpStreamReply(stream, ytest::HttpStreamEnd::close);
    });
    load(serverUrl(server.port(), "user:secret@") + " live MxPEG\n");
    ASSERT_NO_FATAL_FAILURE(initialize(1));
    EXPECT_EQ(idOf(camera).find(L"secret"), std::wstring::npos);
    ASSERT_EQ(CameraStartCapturing(camera), 0);

    int previous = -1;
    for (;;) {
        HYImage image = nullptr;
        YResult result = CameraGetFrame(camera, &image);
        if (result == Y_ERROR_INVALID_OPERATION) break;
        ASSERT_EQ(result, 0);
        const int number = frameNumberOf(image);
        YObjectFree(image);
        EXPECT_GT(number, previous);
        previous = number;
    }
    EXPECT_GE(previous, 1);
    ASSERT_TRUE(server.waitForRequests(1, 1s));
    const std::string request = server.requests().at(0);
    EXPECT_EQ(ytest::httpTarget(request), "/control/faststream.jpg?stream=MxPEG&camera=live&error=current");
    EXPECT_EQ(ytest::httpHeader(request, "Authorization"), "Basic dXNlcjpzZWNyZXQ=");
    EXPECT_EQ(ytest::lastMessage().find(L"secret"), std::wstring::npos);
    EXPECT_EQ(CameraStopCapturing(camera), 0);
}

TEST_F(MobotixModuleTest, SilentCameraTimesOutAndStops)
{
    ytest::LoopbackServer server(
        [](const std::string&, size_t) { return ytest::httpStreamReply({}, ytest::HttpStreamEnd::silent); });
    load(serverUrl(server.port()) + "\n");
    ASSERT_NO_FATAL_FAILURE(initialize(1));
    ASSERT_EQ(CameraStartCapturing(camera), 0);
    auto start = Clock::now();
    HYImage image = nullptr;
    EXPECT_EQ(CameraGetFrame(camera, &image), Y_ERROR_IO);
    EXPECT_LT(Clock::now() - start, 1500ms);
    start = Clock::now();
    EXPECT_EQ(CameraStopCapturing(camera), 0);
    EXPECT_LT(Clock::now() - start, 2s);
}

// Fifty cycles take several seconds under the sanitizers: the optimised build runs it.
TEST_F(MobotixModuleTest, StartStopCyclesLeaveNoThreadAfterTheLastRelease)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "runs in the optimised build";
#endif
    const std::vector<ytest::ReplyPiece> stream = numberedStream(StreamKind::jpeg, 3, 10ms);
    ytest::LoopbackServer server([stream](const std::string&, size_t) {
        return ytest::httpStreamReply(stream, ytest::HttpStreamEnd::silent);
    });
    const int threadsBefore = ytest::threadCount();
    load(serverUrl(server.port()) + "\n");
    ASSERT_NO_FATAL_FAILURE(initialize(1));
    for (int cycle = 0; cycle < 50; ++cycle) {
        ASSERT_EQ(CameraStartCapturing(camera), 0);
        if (cycle % 10 == 0) {
            HYImage image = nullptr;
            if (CameraGetFrame(camera, &image) == 0) YObjectFree(image);
        }
        ASSERT_EQ(CameraStopCapturing(camera), 0);
    }
    // The last one capturing: releasing the cameras stops it.
    ASSERT_EQ(CameraStartCapturing(camera), 0);
    CameraManUninitialize();
    EXPECT_TRUE(ytest::threadCountReturnsTo(threadsBefore));
}

TEST_F(MobotixModuleTest, WithoutAListOffersNoCamera)
{
    makeProgramFolder("mobotix");
    addModule(VIGILUX_MOBOTIX_MODULE, "VidmodMobotix.so");
    ASSERT_EQ(CameraManInitialize(), 0);
    YInt32 count = -1;
    ASSERT_EQ(CameraManGetCameraCount(&count), 0);
    EXPECT_EQ(count, 0);
}

} // namespace
