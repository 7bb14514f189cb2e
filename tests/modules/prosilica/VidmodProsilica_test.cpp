// The Prosilica module as the camera manager loads it: the shipped build cannot start
// PvAPI and is unloaded at once, the build over the scripted cameras offers them with
// frames, gain and exposure.
#include "devices/Camera.h"
#include "devices/CameraMan.h"
#include "support/camera_module_host.h"
#include "support/error_assertions.h"

#include <chrono>

namespace {

using namespace std::chrono_literals;

// Runs the camera manager over a program folder that holds one build of the module, named
// VidmodProsilica.so in both tests. The folder has to be filled before CameraManInitialize, which
// loads what it finds there. From then on the tests use only the manager's and the camera's public
// functions: listing, parameters, then start, frames and stop.
TEST(VidmodProsilica, TheShippedModuleIsUnloadedAtOnce)
{
    ytest::ProgramFolder folder;
    folder.addModule(VIGILUX_PROSILICA_MODULE, "VidmodProsilica.so");
    const auto begin = std::chrono::steady_clock::now();
    // A module that cannot start does not fail the manager: the result is 0, and only the last
    // message and the empty list show what happened.
    ASSERT_EQ(CameraManInitialize(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 1s);
    EXPECT_EQ(ytest::lastMessage(), L"Failed to initialize module");
    EXPECT_TRUE(ytest::listedCameraIds().empty());
}

TEST(VidmodProsilica, TheModuleOverTheCamerasDeliversFramesGainAndExposure)
{
    ytest::ProgramFolder folder;
    folder.addModule(VIGILUX_PROSILICA_FAKE_MODULE, "VidmodProsilica.so");
    ASSERT_EQ(CameraManInitialize(), 0);
    ASSERT_EQ(ytest::listedCameraIds(),
              (std::vector<std::wstring>{L"[0] GE680C 02-2110A-06001", L"[1] GE680C 02-2110A-06002"}));
    HCamera camera = nullptr;
    ASSERT_EQ(CameraManGetCamera(1, &camera), 0);

    YUInt32 gain = 7, exposure = 20000;
    ASSERT_EQ(YObjectSetParameterW(camera, CAMERA_PARAMETER_GAIN, &gain), 0);
    ASSERT_EQ(YObjectSetParameterW(camera, CAMERA_PARAMETER_EXPOSURE, &exposure), 0);
    // Cleared so that the values compared below must have come back through the module.
    gain = exposure = 0;
    ASSERT_EQ(YObjectGetParameterW(camera, CAMERA_PARAMETER_GAIN, &gain), 0);
    ASSERT_EQ(YObjectGetParameterW(camera, CAMERA_PARAMETER_EXPOSURE, &exposure), 0);
    EXPECT_EQ(gain, 7u);
    EXPECT_EQ(exposure, 20000u);

    ASSERT_EQ(CameraStartCapturing(camera), 0);
    // A second frame needs the buffer queued again after the first.
    for (int i = 0; i < 2; ++i) {
        HYImage image = nullptr;
        ASSERT_EQ(CameraGetFrame(camera, &image), 0);
        YPixelFormat format{};
        YUInt32 width = 0;
        ASSERT_EQ(YImageGetPixelFormat(image, &format), 0);
        ASSERT_EQ(YImageGetWidth(image, &width), 0);
        EXPECT_EQ(format, ypfGrayscale);
        EXPECT_EQ(width, 64u);
        YObjectFree(image);
    }
    ASSERT_EQ(CameraStopCapturing(camera), 0);
}

} // namespace
