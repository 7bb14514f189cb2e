// Cameras across threads: the tests that ThreadSanitizer watches in `make tsan`.
#include "devices/CameraMan.h"

#include "frames.h"
#include "module_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

struct Reference {
    Reference() { EXPECT_EQ(CameraManInitialize(), 0); }
    ~Reference() { CameraManUninitialize(); }
};

HCamera listedCamera(const wchar_t* id)
{
    HCamera hCamera = nullptr;
    EXPECT_EQ(CameraManGetCameraByIdW(id, &hCamera), 0);
    EXPECT_NE(hCamera, nullptr) << id;
    return hCamera;
}

} // namespace

// One thread reads a module's frames while another flips the mirror flags: every frame
// comes out whole, in one of the four turns.
TEST(CameraThreads, FramesWhileAnotherThreadFlipsTheMirrors)
{
    ytest::ModuleFolder folder;
    folder.writeScripts({"numbered"});
    folder.addModule("VidmodScripted", "VidmodX.so");
    Reference reference;
    HCamera camera = listedCamera(L"numbered");
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(CameraStartCapturing(camera), 0);

    std::atomic<bool> reading{true};
    std::thread flipper([&] {
        for (YBool step = 0; reading; step = (step + 1) % 4) {
            YBool horizontal = step & 1, vertical = (step >> 1) & 1;
            EXPECT_EQ(YObjectSetParameterW(camera, CAMERA_PARAMETER_MIRROR_HORIZONTAL, &horizontal), 0);
            EXPECT_EQ(YObjectSetParameterW(camera, CAMERA_PARAMETER_MIRROR_VERTICAL, &vertical), 0);
        }
    });
    for (int i = 0; i < 100; ++i) {
        HYImage frame = nullptr;
        ASSERT_EQ(CameraGetFrame(camera, &frame), 0);
        ytest::FrameHolder holder(frame);
        EXPECT_NE(ytest::orientationOf(frame), ytest::Orientation::none) << i;
    }
    reading = false;
    flipper.join();
    EXPECT_EQ(CameraStopCapturing(camera), 0);
}

// The last release frees cameras that still capture: every module's threads end before
// the module goes.
TEST(CameraThreads, LastReleaseWithCamerasCapturing)
{
    ytest::ModuleFolder folder;
    folder.writeScripts({"numbered", "failing:1", "silent", "ending:2"});
    folder.addModule("VidmodScripted", "VidmodA.so");
    folder.addModule("VidmodScripted", "VidmodB.so");
    {
        Reference reference;
        YInt32 count = 0;
        ASSERT_EQ(CameraManGetCameraCount(&count), 0);
        ASSERT_EQ(count, 8);
        for (YInt32 i = 0; i < count; ++i) {
            HCamera camera = nullptr;
            ASSERT_EQ(CameraManGetCamera(i, &camera), 0);
            ASSERT_EQ(CameraStartCapturing(camera), 0);
        }
        HYImage frame = nullptr;
        ASSERT_EQ(CameraGetFrame(listedCamera(L"numbered"), &frame), 0);
        YObjectFree(frame);
    }
    YInt32 count = 0;
    EXPECT_EQ(CameraManGetCameraCount(&count), -7);
}
