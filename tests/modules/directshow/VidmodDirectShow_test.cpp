// The capture-device module as the camera manager loads it: the shipped build over the
// machine's devices, and the build over the scripted devices numbered after the cameras
// of a module listed before it.
#include "devices/Camera.h"
#include "support/camera_module_fixture.h"
#include "support/thread_count.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class VidmodDirectShow : public ytest::CameraModuleTest {
protected:
    void SetUp() override { makeProgramFolder("directshow"); }
};

TEST_F(VidmodDirectShow, TheShippedModuleLoadsWithoutDevices)
{
    if (std::filesystem::exists("/dev/video0")) GTEST_SKIP() << "this machine has a video device";
    addModule(VIGILUX_DIRECTSHOW_MODULE, "VidmodDirectShow.so");
    ASSERT_EQ(CameraManInitialize(), 0);
    YInt32 count = -1;
    ASSERT_EQ(CameraManGetCameraCount(&count), 0);
    EXPECT_EQ(count, 0);
}

TEST_F(VidmodDirectShow, TheScriptedDevicesFollowTheCamerasListedBefore)
{
    const int threads = ytest::threadCount();
    addModule(VIGILUX_SCRIPTED_MODULE, "VidmodA.so");
    std::ofstream(modules() / "scripted-cameras.txt") << "silent#0\n";
    addModule(VIGILUX_DIRECTSHOW_FAKE_MODULE, "VidmodDirectShow.so");
    initialize(3);
    EXPECT_EQ(idOf(camera), L"[2] Document Camera");
    ASSERT_EQ(CameraManGetCamera(1, &camera), 0);
    EXPECT_EQ(idOf(camera), L"[1] Studio Camera");

    VideoFormat format{};
    ASSERT_EQ(CameraGetCurrentVideoFormat(camera, &format), 0);
    EXPECT_EQ(format.Width, 640);
    EXPECT_EQ(format.Height, 480);
    EXPECT_NEAR(format.FrameRate, 15.0f, 0.001f);
    ASSERT_EQ(CameraStartCapturing(camera), 0);
    HYImage image = nullptr;
    ASSERT_EQ(CameraGetFrame(camera, &image), 0);
    YUInt32 width = 0;
    ASSERT_EQ(YImageGetWidth(image, &width), 0);
    EXPECT_EQ(width, 640u);
    YObjectFree(image);
    ASSERT_EQ(CameraStopCapturing(camera), 0);

    CameraManUninitialize();
    EXPECT_TRUE(ytest::threadCountReturnsTo(threads));
}

} // namespace
