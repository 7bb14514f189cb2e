// The Vista MT module as the camera manager loads it: the shipped build finds no device,
// the build over the scripted device offers its camera and delivers frames.
#include "devices/Camera.h"
#include "devices/CameraMan.h"
#include "support/camera_module_host.h"

namespace {

TEST(VidmodVistaMT, TheShippedModuleOffersNoCamera)
{
    ytest::ProgramFolder folder;
    folder.addModule(VIGILUX_VISTAMT_MODULE, "VidmodVistaMT.so");
    ASSERT_EQ(CameraManInitialize(), 0);
    EXPECT_TRUE(ytest::listedCameraIds().empty());
}

TEST(VidmodVistaMT, TheModuleOverTheDeviceDeliversFrames)
{
    ytest::ProgramFolder folder;
    folder.addModule(VIGILUX_VISTAMT_FAKE_MODULE, "VidmodVistaMT.so");
    ASSERT_EQ(CameraManInitialize(), 0);
    ASSERT_EQ(ytest::listedCameraIds(), std::vector<std::wstring>{L"[0] Vista MT SN0042"});
    HCamera camera = nullptr;
    ASSERT_EQ(CameraManGetCamera(0, &camera), 0);
    const VideoFormat small{160, 120, -1.0f};
    ASSERT_EQ(CameraSetCurrentVideoFormat(camera, &small), 0);
    ASSERT_EQ(CameraStartCapturing(camera), 0);
    for (int i = 0; i < 2; ++i) {
        HYImage image = nullptr;
        ASSERT_EQ(CameraGetFrame(camera, &image), 0);
        YUInt32 width = 0;
        void* pixels = nullptr;
        ASSERT_EQ(YImageGetWidth(image, &width), 0);
        ASSERT_EQ(YImageGetPixels(image, &pixels), 0);
        EXPECT_EQ(width, 160u);
        // Frame n arrives as R, G, B = n + 2, n + 1, n.
        const auto* rgb = static_cast<const uint8_t*>(pixels);
        EXPECT_EQ(rgb[0], i + 2);
        EXPECT_EQ(rgb[2], i);
        YObjectFree(image);
    }
    ASSERT_EQ(CameraStopCapturing(camera), 0);
}

} // namespace
